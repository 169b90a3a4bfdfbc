#pragma once

// Pack key codes → the key codes the typing controller speaks (the macOS virtual key codes of
// EvdevKeyCodes.h), through the evdev code, so the one table there stays the only one.
//
// Packs number keys with PC set-1 scan codes. The main block (1 … 88: Esc, digits, letters,
// modifiers, keypad, F1 … F12) equals the evdev KEY_* code. Extended keys carry the 0xE0
// prefix in the high byte, written as 0x0E.., 0xE0.. or (the navigation keys of the keypad
// block) 0xEE..; their low byte maps as the kernel's set-1 table does (0x1C keypad Enter,
// 0x48 Up, 0x53 Delete, 0x5B left Meta, ...).

#include <cstdint>
#include <optional>

namespace kivo {

// The evdev code of a pack key code, or none for a code no keyboard key has.
std::optional<std::uint32_t> evdevCodeOfPackKey(std::uint32_t packCode);

// The controller's key code (0 … 127) of a pack key code, or none when the key has no
// counterpart (no evdev code, or an evdev key the Mac keyboards lack, such as F13 … F24 of
// some packs or the Japanese conversion keys).
std::optional<std::int64_t> controllerKeyOfPackKey(std::uint32_t packCode);

} // namespace kivo
