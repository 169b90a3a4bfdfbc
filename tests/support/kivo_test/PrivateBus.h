#pragma once

// A private D-Bus daemon for one test: a session bus, or a stand-in for the system bus, that
// nothing else on the machine uses (CI has no system bus, and a test must not depend on the
// caller's session). The daemon is the test's own child, on a socket in its own temporary
// directory; it is stopped (SIGTERM, then reaped) and the directory removed on destruction.

#include "support/kivo_test/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h> // environ (g++ defines _GNU_SOURCE)

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace kivo::test {

class PrivateBus {
public:
    // Starts dbus-daemon and waits until it listens (it prints its address then). `logFile`:
    // where the daemon's own output goes; empty: the test's stderr. `environment` ("NAME=value"
    // lines; empty: this process's) is the daemon's, and so that of every service it starts
    // (the accessibility bus's launcher puts its socket under HOME or XDG_RUNTIME_DIR).
    explicit PrivateBus(const std::filesystem::path& logFile = {},
                        std::vector<std::string> environment = {}) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            return;
        }
        const std::string listen = "--address=unix:path=" + (dir_.path() / "bus").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3); // dup2 clears close-on-exec
        if (!logFile.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        const char* argv[] = {"dbus-daemon",  "--session",         "--nofork", "--nopidfile",
                              listen.c_str(), "--print-address=3", nullptr};
        std::vector<char*> envp;
        for (std::string& line : environment) {
            envp.push_back(line.data());
        }
        envp.push_back(nullptr);
        const int rc =
            posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char* const*>(argv),
                         environment.empty() ? environ : envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(pipeFds[0]);
            return;
        }
        // The daemon prints its address once it listens: reading it is waiting for readiness.
        char buffer[512];
        std::string line;
        ssize_t n = 0;
        while (line.find('\n') == std::string::npos &&
               (n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0) {
            line.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
        if (line.find('\n') != std::string::npos) {
            address_ = line.substr(0, line.find('\n'));
        }
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // True once the daemon listens; false when it could not be started.
    bool running() const { return !address_.empty(); }
    // The address to connect to (DBUS_SESSION_BUS_ADDRESS for a child).
    const std::string& address() const { return address_; }

private:
    TempDir dir_;
    std::string address_;
    pid_t pid_ = -1;
};

} // namespace kivo::test
