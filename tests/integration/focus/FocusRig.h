#pragma once

// What the focus suites share: openbox started on a test's X server and waited for until it
// manages windows, the small GTK window of password_window.py driven through its control FIFO,
// and waiting while the main loop runs (the watchers live on it).

#include "ChildProcess.h"
#include "EwmhWindows.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kivo::test {

inline std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the main loop until `done` or `timeout`; the answer of `done` at the end.
inline bool serveUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Openbox on `display`, once it manages windows: a window mapped while it is still starting may
// never be managed, so a probe window is mapped until one is. Null when it did not come up.
inline std::unique_ptr<ChildProcess> startOpenbox(const std::string& display,
                                                  const std::filesystem::path& home) {
    auto openbox = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openbox", "--sm-disable"},
        environmentWith({{"DISPLAY", display}, {"HOME", home.string()}}), home / "openbox.log");
    EwmhWindows probe(display);
    const bool ready = probe.connected() && serveUntil([&] {
                           const auto window = probe.open({"probe", "Probe", 0, ""});
                           const bool managed = serveUntil([&] { return probe.managed(window); },
                                                           std::chrono::milliseconds(300));
                           probe.close(window);
                           return managed;
                       });
    return ready ? std::move(openbox) : nullptr;
}

// password_window.py: a GTK window with a plain and a password entry.
class PasswordWindow {
public:
    // Turns the window's command line into the one to start (another user's session: the
    // environment is then the wrapped line's own).
    using Wrap = std::function<std::vector<std::string>(const std::vector<std::string>&)>;

    // Started in `dir` with `environment` added to this process's, or as `wrap` makes the line;
    // `appId` makes it a Gtk.Application with that id (and program name).
    PasswordWindow(const std::filesystem::path& dir, std::map<std::string, std::string> environment,
                   const std::string& appId = {}, const Wrap& wrap = {})
        : control_(dir / ("window-" + appId + ".control")),
          output_(dir / ("window-" + appId + ".out")) {
        ::mkfifo(control_.c_str(), 0600);
        ::chmod(control_.c_str(), 0666); // also for a session of another user
        std::vector<std::string> argv{"/usr/bin/python3", KIVO_PASSWORD_WINDOW, control_.string()};
        if (!appId.empty()) {
            argv.push_back(appId);
        }
        if (wrap) {
            process_ =
                std::make_unique<ChildProcess>(wrap(argv), std::vector<std::string>{}, output_);
            return;
        }
        environment["NO_AT_BRIDGE"] = ""; // GTK's accessibility bridge on, whatever the caller has
        process_ = std::make_unique<ChildProcess>(argv, environmentWith(environment), output_);
    }
    ~PasswordWindow() { process_.reset(); }

    // "ready" printed: the window is shown.
    bool waitReady() {
        return serveUntil([&] { return output().find("ready\n") != std::string::npos; });
    }
    // Moves the keyboard focus to "plain" or "password" and waits for the window to say so.
    bool focus(const std::string& entry) {
        const std::string said = "focus " + entry + "\n";
        const auto before = count(said);
        command(entry);
        return serveUntil([&] { return count(said) > before; });
    }
    void command(const std::string& line) {
        std::ofstream(control_, std::ios::app) << line << "\n";
    }
    // What the entry holds now ("" when nothing was typed into it).
    std::string text(const std::string& entry) const {
        const std::string prefix = "typed " + entry + " ";
        std::string last;
        const std::string out = output();
        for (std::size_t at = out.find(prefix); at != std::string::npos;
             at = out.find(prefix, at + 1)) {
            if (at == 0 || out[at - 1] == '\n') {
                last = out.substr(at + prefix.size(), out.find('\n', at) - at - prefix.size());
            }
        }
        return last;
    }
    std::string output() const { return readWhole(output_); }
    ChildProcess& process() { return *process_; }

private:
    std::size_t count(const std::string& line) const {
        const std::string out = output();
        std::size_t n = 0;
        for (std::size_t at = out.find(line); at != std::string::npos;
             at = out.find(line, at + 1)) {
            ++n;
        }
        return n;
    }

    std::filesystem::path control_;
    std::filesystem::path output_;
    std::unique_ptr<ChildProcess> process_;
};

} // namespace kivo::test
