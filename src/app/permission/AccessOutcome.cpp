#include "app/permission/AccessOutcome.h"

namespace kivo {

namespace {

// pkexec: the authentication dialog was dismissed.
constexpr int kPkexecDismissed = 126;
// pkexec: not authorised, no authorisation could be obtained, or pkexec itself failed.
constexpr int kPkexecRefused = 127;

constexpr std::size_t kDetailLimit = 300; // characters (bytes of UTF-8)

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

std::string_view toString(AccessOutcome outcome) {
    switch (outcome) {
    case AccessOutcome::waiting:
        return "waiting";
    case AccessOutcome::granted:
        return "granted";
    case AccessOutcome::dismissed:
        return "dismissed";
    case AccessOutcome::notAllowed:
        return "not authorised";
    case AccessOutcome::noAgent:
        return "no authentication agent";
    case AccessOutcome::polkitUnreachable:
        return "polkit unreachable";
    case AccessOutcome::failed:
        return "failed";
    case AccessOutcome::helpPageNotOpened:
        return "help page not opened";
    }
    return "?";
}

AccessOutcome classifyPkexecFailure(int exitStatus, std::string_view stderrText) {
    if (exitStatus == kPkexecDismissed) {
        return AccessOutcome::dismissed;
    }
    if (exitStatus != kPkexecRefused) {
        return AccessOutcome::failed; // the helper ran and failed (its own statuses)
    }
    // pkexec's own wording for each cause (polkit 0.105 to 123).
    if (contains(stderrText, "Error getting authority") ||
        contains(stderrText, "Error checking for authorization")) {
        return AccessOutcome::polkitUnreachable;
    }
    if (contains(stderrText, "No authentication agent found") ||
        contains(stderrText, "Error creating textual authentication agent") ||
        contains(stderrText, "Error registering local authentication agent")) {
        return AccessOutcome::noAgent;
    }
    if (contains(stderrText, "Request dismissed")) {
        return AccessOutcome::dismissed;
    }
    if (contains(stderrText, "Not authorized")) {
        return AccessOutcome::notAllowed;
    }
    return AccessOutcome::failed;
}

std::string oneLine(std::string_view stderrText) {
    std::string line;
    std::size_t start = 0;
    while (start <= stderrText.size()) {
        std::size_t end = stderrText.find('\n', start);
        if (end == std::string_view::npos) {
            end = stderrText.size();
        }
        std::string_view part = stderrText.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) {
            part.remove_prefix(1);
        }
        while (!part.empty() &&
               (part.back() == ' ' || part.back() == '\t' || part.back() == '\r')) {
            part.remove_suffix(1);
        }
        if (!part.empty()) {
            line += line.empty() ? "" : " ";
            line += part;
            if (part.back() != '.' && part.back() != '!' && part.back() != '?') {
                line += '.';
            }
        }
        start = end + 1;
    }
    if (line.size() > kDetailLimit) {
        std::size_t cut = kDetailLimit;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0U) == 0x80U) {
            --cut; // not inside a UTF-8 sequence
        }
        line = line.substr(0, cut) + "\u2026";
    }
    return line;
}

} // namespace kivo
