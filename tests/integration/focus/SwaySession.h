#pragma once

// A private headless sway for one test (its wlroots headless backend, pixman, no input devices),
// run as an ordinary user — sway refuses root — in a directory of its own: as root the session
// belongs to nobody (65534), otherwise to the caller. The test connects to its Wayland socket by
// path; programs of the session (a GTK window, swaymsg) run as its user. Stopped by its PID.

#include "ChildProcess.h"
#include "support/kivo_test/TempDir.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kivo::test {

class SwaySession {
public:
    SwaySession() {
        uid_ = ::getuid() == 0 ? 65534 : ::getuid();
        gid_ = ::getuid() == 0 ? 65534 : ::getgid();
        const auto runtime = dir_.path() / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::create_directories(dir_.path() / "home");
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::group_exec |
                                                      std::filesystem::perms::others_read |
                                                      std::filesystem::perms::others_exec);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::ofstream(dir_.path() / "sway.conf") << "output HEADLESS-1 resolution 1280x800\n";
        for (const auto& path :
             {dir_.path(), runtime, dir_.path() / "home", dir_.path() / "sway.conf"}) {
            if (::chown(path.c_str(), uid_, gid_) != 0) {
                return;
            }
        }
        sway_ = std::make_unique<ChildProcess>(
            asUser({"sway", "-c", (dir_.path() / "sway.conf").string()},
                   {{"WLR_BACKENDS", "headless"},
                    {"WLR_LIBINPUT_NO_DEVICES", "1"},
                    {"WLR_RENDERER", "pixman"}}),
            std::vector<std::string>{}, dir_.path() / "sway.log");
        for (int i = 0; i < 400 && socket_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
                const auto name = entry.path().filename().string();
                if (name.rfind("sway-ipc.", 0) == 0) {
                    ipc_ = entry.path().string();
                } else if (name.rfind("wayland-", 0) == 0 && entry.is_socket()) {
                    display_ = entry.path().string();
                }
            }
            if (!ipc_.empty() && !display_.empty() && swaymsg({"-t", "get_version"})) {
                socket_ = display_;
            }
        }
    }
    ~SwaySession() { stop(); }

    void stop() { sway_.reset(); }
    // The Wayland socket's path ("" when sway did not come up).
    const std::string& display() const { return socket_; }
    std::string log() const {
        std::ifstream in(dir_.path() / "sway.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::filesystem::path& dir() const { return dir_.path(); }

    // `argv` as the session's user, in its environment plus `extra`: for ChildProcess (whose
    // environment argument must then be empty).
    std::vector<std::string> asUser(const std::vector<std::string>& argv,
                                    const std::map<std::string, std::string>& extra = {}) const {
        std::vector<std::string> line;
        if (::getuid() == 0) {
            line = {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                    "--clear-groups", "--"};
        }
        line.insert(line.end(),
                    {"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + (dir_.path() / "home").string(),
                     "XDG_RUNTIME_DIR=" + (dir_.path() / "runtime").string(), "LANG=C.UTF-8"});
        if (!display_.empty()) {
            line.push_back("WAYLAND_DISPLAY=" + display_);
        }
        if (!ipc_.empty()) {
            line.push_back("SWAYSOCK=" + ipc_);
        }
        for (const auto& [name, value] : extra) {
            line.push_back(name + "=" + value);
        }
        line.insert(line.end(), argv.begin(), argv.end());
        return line;
    }
    // swaymsg ARGS... as the session's user; true when it succeeded.
    bool swaymsg(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{"swaymsg"};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess child(asUser(argv), {}, dir_.path() / "swaymsg.log");
        return child.waitForExit(std::chrono::seconds(5)) == std::optional<int>(0);
    }

private:
    TempDir dir_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string display_;
    std::string ipc_;
    std::string socket_;
    std::unique_ptr<ChildProcess> sway_;
};

} // namespace kivo::test
