#pragma once

// The pieces of the Desktop Entry format that an autostart entry needs: quoting one program path
// for the Exec key, escaping it for a string key (TryExec), and reading the few keys of an
// entry's [Desktop Entry] group.

#include <optional>
#include <string>
#include <string_view>

namespace kivo {

// The Exec value that runs `program` with no arguments, for any absolute path: the path is
// double-quoted when it holds a reserved character (space, quote, $, \, `, ...) with ", `, $ and
// \ escaped inside the quotes, every % doubled (field codes), and then the string escapes of the
// format applied (\ → \\, newline → \n, tab → \t, carriage return → \r). So a literal backslash
// becomes four backslashes and a dollar sign \\$, as the format requires.
//
// Empty when the path cannot be written into an entry at all: not valid UTF-8, or holding a
// control character other than tab, newline and carriage return, or a NUL.
std::optional<std::string> desktopEntryExec(std::string_view program);

// `text` as the value of a key of the string type (TryExec): the format's escapes applied
// (\ → \\, newline → \n, tab → \t, carriage return → \r), nothing quoted. Empty when `text`
// cannot be written into an entry: not valid UTF-8, or holding another control character.
std::optional<std::string> desktopEntryString(std::string_view text);

// The value of `key` in the [Desktop Entry] group of `text` (spaces around '=' and at the ends
// ignored, escapes left as written; of a repeated key the last); empty when the group or the key
// is absent. Localised forms
// (Key[xx]) are different keys.
std::optional<std::string> desktopEntryValue(std::string_view text, std::string_view key);

// A boolean value as the desktops read it: "true"/"1" and "false"/"0"; anything else is no value.
std::optional<bool> desktopEntryBool(std::string_view value);

} // namespace kivo
