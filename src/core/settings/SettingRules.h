#pragma once

// The rules a value from outside must meet before a setting takes it. The settings window, the
// session bus (and so `kivo ctl`) and the settings file are checked by this one code, so a
// value one of them refuses, the others refuse too:
//   Bool       a boolean;
//   Double     a finite number within its documented range (0 to 1 for a volume, −12 to 12
//              for the sound pack's Level in dB); an integer is taken as that number, and -0
//              as 0;
//   Integer    one of the enumeration's raw integers (the haptic pattern: 0, 1, 2);
//   RawString  exactly one of the enumeration's raw values ("Wub", not "wub" or "Deep");
//   String     at most setting_limits::kMaxTextBytes of text without control characters;
//   List       at most setting_limits::kMaxListItems texts, each a String as above and an item
//              the setting reads (quietApps: a rule, AppQuietRules.h, no application twice).
// A refusal is one sentence that names the setting by its stored key and says what it takes,
// quoting the refused value as describe() does (escaped, and cut short when long).
//
// Threads: pure functions, callable anywhere.

#include "core/settings/SettingInfo.h"
#include "core/util/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace kivo {

// The value as the setting holds it, or why the setting does not take it (one sentence).
Result<SettingValue> checkSettingValue(SettingId id, const SettingValue& value);

// The setting a stored key from outside names; no value for any other text, a key longer than
// setting_limits::kMaxKeyBytes included (refused before it is compared with anything).
std::optional<SettingId> settingForKey(std::string_view key);
// The sentence for a key that names no setting: "No setting has the key 'loudness'."
std::string unknownKeyRefusal(std::string_view key);
// `key` in single quotes, escaped and cut short like a quoted value: 'volume'.
std::string quotedKey(std::string_view key);

} // namespace kivo
