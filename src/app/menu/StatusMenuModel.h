#pragma once

// The status menu as plain data: which entries it holds, in which order, with which titles,
// key equivalents and check states, built from the settings and the gate's verdict alone. The
// tray widget fills its QMenu from this list, and the tests read it without a display.
//
// Threads: pure functions, callable anywhere (the tray uses them on the main thread).

#include "core/settings/Choices.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// What choosing an entry does. Every transition is a single call; there is no state here.
enum class StatusMenuCommand : std::uint8_t {
    none, // separators, the "Voice" and "Volume" parents, the slider container, quiet lines
    openAccessibility,
    toggleMaster,
    toggleHapticsMaster,
    selectVoice,   // payload: the voice's raw value
    volumeChanged, // value: the new scroll volume 0…1
    toggleHaptics,
    playTestClick,
    openSettings,
    checkForUpdates,
    toggleLoginItem,
    showAbout,
    quit
};
std::string_view toString(StatusMenuCommand command);

enum class StatusMenuEntryKind : std::uint8_t {
    action,    // a plain item, checkable or not
    separator, //
    submenu,   // "Voice": its children are the voices
    volume,    // the scroll volume: a slider where the menu can hold one, else its children
};
std::string_view toString(StatusMenuEntryKind kind);

struct StatusMenuEntry {
    StatusMenuEntryKind kind = StatusMenuEntryKind::action;
    std::string title; // UTF-8, exactly as shown
    // Lower-case key equivalent shown with the desktop's default modifier (Ctrl), or 0.
    char keyEquivalent = 0;
    StatusMenuCommand command = StatusMenuCommand::none;
    bool checkable = false;
    bool checked = false;
    bool enabled = true; // false: shown greyed out, choosing it does nothing (a quiet line)
    // One of a set of exclusive choices (a voice, a volume step): shown as a radio item, and its
    // radio siblings in the same submenu form one group with exactly one checked.
    bool radio = false;
    std::string payload; // selectVoice: the raw value of the voice
    double value = 0.0;  // volume and volumeChanged: the scroll volume 0…1
    std::vector<StatusMenuEntry> children;

    bool operator==(const StatusMenuEntry&) const = default;
};

// True when `a` and `b` differ at most in what an opening updates in place (check states and
// the volume value): the same entries, kinds, titles, commands and payloads, in the same order.
bool sameStatusMenuLayout(const std::vector<StatusMenuEntry>& a,
                          const std::vector<StatusMenuEntry>& b);

// Everything the menu shows, read fresh each time it is about to open.
struct StatusMenuState {
    bool accessibilityGranted = true;
    bool masterEnabled = true;
    bool hapticsEnabled = true; // the haptics master switch
    bool scrollHaptics = true;
    Voice voice = Voice::wub;
    double volume = 0.8; // the scroll volume
    bool launchAtLoginEnabled = false;
    // False where the desktop offers no login-item service: "Launch at Login" is left out.
    bool launchAtLoginAvailable = true;
    // Why Kivo is quiet now, one line per reason ("Quiet — screen locked"); empty: not quiet.
    std::vector<std::string> quietReasons;
    // No sound output runs (the sound server does not answer): nothing can be heard.
    bool soundOutage = false;
};

// The warning's title: U+26A0 U+FE0E, a space, "Mouse and touchpad access not granted".
inline constexpr std::string_view kAccessibilityWarningTitle =
    "\u26A0\uFE0E Mouse and touchpad access not granted";

// kAccessibilityWarningTitle in the user's language (the warning sign stays).
std::string accessibilityWarningTitle();

// The disabled line atop the menu while no sound output runs, in the user's language: "No sound
// — the sound server does not answer".
std::string soundOutageTitle();

// The scroll volume steps offered where the menu cannot hold a slider: 0 % to 100 % by 10 %.
inline constexpr int kVolumeStepPercent = 10;

// The entries in order: 17 with the Accessibility warning, 15 without (one fewer each without a
// login-item service). After the warning come, while no sound output runs, the disabled outage
// line, then while Kivo is quiet one disabled line per reason, and a separator after them.
std::vector<StatusMenuEntry> buildStatusMenu(const StatusMenuState& state);

// The volume steps, radio items with exactly one checked: the step nearest the volume (clamped
// to 0…1).
std::vector<StatusMenuEntry> buildVolumeSteps(double volume);

// The icon's opacity: 1.0 when Accessibility is granted, at least one master switch is on and
// nothing makes Kivo quiet (a quiet reason, or no sound output), otherwise 0.45.
double statusIconOpacity(bool accessibilityGranted, bool masterEnabled, bool hapticsEnabled,
                         bool quiet = false);
inline constexpr double kDimmedIconOpacity = 0.45;

} // namespace kivo
