#pragma once

// What the application and the input-access helper (kivo-input-access, run through pkexec) agree
// on: the one argument the helper takes, the rule file each grant installs, and its exit
// statuses. Plain constants: the helper links no Qt.

namespace kivo::input_access {

inline constexpr const char* kPointerWord = "pointer";
inline constexpr const char* kKeyboardWord = "keyboard";

inline constexpr const char* kPointerRuleFile = "70-kivo-pointer.rules";
inline constexpr const char* kKeyboardRuleFile = "70-kivo-keyboard.rules";

// The helper's exit statuses. pkexec itself exits 126 when the user dismissed the
// authentication dialog and 127 when authorisation was refused or pkexec failed.
enum ExitStatus : int {
    kInstalled = 0, // the rule is in place and the input devices were re-triggered
    kFailed = 1,    // writing the rule or running udevadm failed (one line on stderr says why)
    kUsage = 2,     // the argument was not exactly "pointer" or "keyboard"
    kRefused = 3,   // not root, or no valid non-root PKEXEC_UID: polkit did not start it
};

} // namespace kivo::input_access
