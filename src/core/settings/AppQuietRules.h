#pragma once

// Rules that keep Kivo quiet while a chosen application has the keyboard focus: one per
// application, named by its desktop-file id (the name of its .desktop file, as the XDG
// application directories hold it: "firefox-esr.desktop", "org.gnome.Terminal.desktop"), with
// what it silences. The setting `quietApps` holds them as a list of texts, one rule each,
//   "<desktop-file id>:<what>"    e.g. "steam.desktop:everything",
//   "org.gnome.Terminal.desktop:typing"
// in the order they were added. <what> is one of the raw values below.
//
// Threads: values and pure functions, callable anywhere.

#include "core/util/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// What a rule silences, sound and pulse alike. Raw values: "everything", "typing", "scroll",
// "mouse" (clicks and drags, the drag ambience with them), "gestures" (three-finger swipes).
enum class AppQuietScope : std::uint8_t { everything, typing, scroll, mouse, gestures };
inline constexpr std::array<AppQuietScope, 5> kAppQuietScopes = {
    AppQuietScope::everything, AppQuietScope::typing, AppQuietScope::scroll, AppQuietScope::mouse,
    AppQuietScope::gestures};

std::string_view rawValue(AppQuietScope scope);
// Exact, case-sensitive; no value for any other text.
std::optional<AppQuietScope> appQuietScopeFromRaw(std::string_view raw);

struct AppQuietRule {
    std::string desktopId;
    AppQuietScope silences = AppQuietScope::everything;
    friend bool operator==(const AppQuietRule&, const AppQuietRule&) = default;
};
using AppQuietRules = std::vector<AppQuietRule>;

// Why a list is no longer than this: every rule is added by hand, one application at a time;
// the bound keeps the settings line and a bus message small whatever is sent.
inline constexpr std::size_t kMaxAppQuietRules = 64;

// A desktop-file id as the rules take it: ends in ".desktop" with at least one character
// before, at most 255 bytes (a file name), no control character, no '/' (the id replaces the
// folders with '-'), and neither ':' nor ',' (the rule's and the command line's separators;
// desktop-entry ids as the XDG rules give them are letters, digits, '-', '_' and '.').
bool isDesktopFileId(std::string_view id);

// "steam.desktop:everything".
std::string ruleText(const AppQuietRule& rule);
std::vector<std::string> ruleTexts(const AppQuietRules& rules);

// The rule one text spells, or why it spells none (a sentence without a final period, quoting
// the text as describe() does: `"steam" names no desktop-file id (…)`).
Result<AppQuietRule> parseAppQuietRule(std::string_view text);
// Every text a rule, no application named twice, at most kMaxAppQuietRules of them; otherwise
// why not, as parseAppQuietRule says it, for the first text that fails.
Result<AppQuietRules> parseAppQuietRules(const std::vector<std::string>& texts);

// The rule for `desktopId`, or null.
const AppQuietRule* ruleFor(const AppQuietRules& rules, std::string_view desktopId);

} // namespace kivo
