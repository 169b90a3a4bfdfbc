#pragma once

// A setting's value as a user types it on the command line (`kivo ctl set KEY VALUE`) and reads
// it back (`kivo ctl list`): a choice by the name the settings window shows — in English or the
// user's language, any case — or by its raw value; a switch as true/false, on/off, yes/no or
// 1/0; a volume as a decimal number; a list as its items between commas ("" for none). What the
// value must be is the settings' own business (core/settings/SettingRules.h): this only turns
// words into a value of the setting's type.
//
// Threads: main thread (the translated names read the installed translators).

#include "core/settings/SettingInfo.h"
#include "core/util/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace kivo {

// The value the words name, or one sentence saying what the setting takes.
Result<SettingValue> parseSettingWords(SettingId id, std::string_view words);

// The value as `kivo ctl list` shows it: the raw value, followed for a choice by its shown name
// in parentheses where that differs ("Wub (Deep)", "0 (Generic)", "Metallic Tick"). A text is
// shown as it is, a number in its shortest form that reads back the same, -0 as 0, a list as its
// items between ", ".
std::string listedValue(SettingId id, const SettingValue& value);
// The value alone, as `kivo ctl get` and `watch` print it.
std::string plainValue(const SettingValue& value);

} // namespace kivo
