#pragma once

// What became of a request for an input grant, told apart from pkexec's exit status and its
// messages: the window says which happened and what to do, the log names the true cause.
//
// Threads: pure functions, callable anywhere (the requests use them on the main thread).

#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

// The two grants: the pointing devices ("Accessibility") and the keyboards ("Input
// Monitoring").
enum class AccessGrant : std::uint8_t { pointer, keyboard };

enum class AccessOutcome : std::uint8_t {
    waiting,           // the request runs: polkit is asking for an administrator's approval
    granted,           // the helper installed the rule
    dismissed,         // the authentication dialog was closed unanswered (pkexec 126)
    notAllowed,        // polkit refused: this user may not have the access (pkexec 127)
    noAgent,           // polkit wanted a password and no authentication agent runs to ask it
    polkitUnreachable, // polkit's service did not answer on the system bus
    failed,            // pkexec or the helper failed some other way; the detail says how
    helpPageNotOpened, // the help page could not be shown (no such file, nothing to open it)
};

// The word the log line uses: "granted", "dismissed", "not authorised", "no authentication
// agent", "polkit unreachable", "failed", "help page not opened" ("waiting" is never logged).
std::string_view toString(AccessOutcome outcome);

struct AccessResult {
    AccessGrant grant = AccessGrant::pointer;
    AccessOutcome outcome = AccessOutcome::waiting;
    // What pkexec or the helper said (every line, each ended with a full stop, at most 300
    // characters), or the path that could not be opened; empty when there is nothing to add.
    std::string detail;
};

// pkexec's answer to `pkexec --disable-internal-agent HELPER WORD` when the helper did not run
// to success: its exit status and everything it wrote to stderr. 126 is a dismissed dialog;
// 127 is read from the message pkexec prints for each cause (see pkexec(1)); any other status
// is the helper's own failure.
AccessOutcome classifyPkexecFailure(int exitStatus, std::string_view stderrText);

// `stderrText` as one line for the log and the window: its non-empty lines, each ended with a
// full stop, joined by spaces and cut at 300 characters (with an ellipsis).
std::string oneLine(std::string_view stderrText);

} // namespace kivo
