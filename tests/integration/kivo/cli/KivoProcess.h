#pragma once

// Runs the real kivo executable as a child process and collects its exit status and output.

#include "support/kivo_test/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace kivo::test {

struct ProcessResult {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A started child process whose stdout and stderr go to files in its work directory.
struct RunningProgram {
    pid_t pid = -1;
    std::filesystem::path workDir;
};

// Starts `program args...` in `workDir` with `extraEnv` added to (or, with an empty value,
// removed from) this process's environment.
inline RunningProgram startProgram(const std::string& program, const std::vector<std::string>& args,
                                   const std::filesystem::path& workDir,
                                   const std::map<std::string, std::string>& extraEnv = {}) {
    const auto outPath = workDir / ".stdout";
    const auto errPath = workDir / ".stderr";
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line(*entry);
        const std::string name = line.substr(0, line.find('='));
        if (extraEnv.find(name) == extraEnv.end()) {
            env.push_back(line);
        }
    }
    for (const auto& [name, value] : extraEnv) {
        if (!value.empty()) {
            env.push_back(name + "=" + value);
        }
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& line : env) {
        envp.push_back(line.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    RunningProgram running{-1, workDir};
    if (posix_spawn(&running.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
        0) {
        running.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return running;
}

// Waits for a started program to end and collects its status and output.
inline ProcessResult finishProgram(const RunningProgram& running) {
    ProcessResult result;
    if (running.pid > 0) {
        int wstatus = 0;
        ::waitpid(running.pid, &wstatus, 0);
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    result.out = readWholeFile(running.workDir / ".stdout");
    result.err = readWholeFile(running.workDir / ".stderr");
    return result;
}

// Runs `program args...` as startProgram does and waits for it to end.
inline ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& workDir,
                                const std::map<std::string, std::string>& extraEnv = {}) {
    return finishProgram(startProgram(program, args, workDir, extraEnv));
}

inline ProcessResult runKivo(const std::vector<std::string>& args,
                             const std::filesystem::path& workDir,
                             const std::map<std::string, std::string>& extraEnv = {}) {
    return runProgram(KIVO_EXECUTABLE, args, workDir, extraEnv);
}

inline RunningProgram startKivo(const std::vector<std::string>& args,
                                const std::filesystem::path& workDir,
                                const std::map<std::string, std::string>& extraEnv = {}) {
    return startProgram(KIVO_EXECUTABLE, args, workDir, extraEnv);
}

// Blocks until the file at `path` (which must exist) holds `text`, woken by inotify on every
// write to it; false when the watch cannot be set up or `running` ended without writing it.
inline bool waitForText(const std::filesystem::path& path, const std::string& text,
                        const RunningProgram& running) {
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        return false;
    }
    bool found = false;
    for (;;) {
        if (readWholeFile(path).find(text) != std::string::npos) {
            found = true;
            break;
        }
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(running.pid), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                0 &&
            ended.si_pid != 0 && readWholeFile(path).find(text) == std::string::npos) {
            break; // it ended (still to be reaped by finishProgram) without writing the text
        }
        pollfd ready{watch, POLLIN, 0};
        ::poll(&ready, 1, 1000); // a write wakes it; the timeout only re-checks the child
        char buffer[4096];
        while (::read(watch, buffer, sizeof buffer) > 0) {
        }
    }
    ::close(watch);
    return found;
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace kivo::test
