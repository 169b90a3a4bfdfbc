#pragma once

// Starting a program that outlives the command that starts it: in a session of its own (no
// controlling terminal, so the terminal's Ctrl+C, hang-up and job control never reach it), with
// stdin, stdout and stderr on /dev/null, default signal handling and an empty signal mask, and
// this process's environment. Main thread only.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kivo::cli {

struct DetachedProcess {
    pid_t pid = -1;
    std::string error; // why it could not be started (pid -1)
};

// Runs `program` with `arguments` (argv[0] included); no shell, no PATH search.
DetachedProcess startDetached(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments);

// The exit status of a started process that has ended (128 + the signal for one a signal
// ended), reaped; empty while it still runs.
std::optional<int> endedStatus(pid_t pid);

} // namespace kivo::cli
