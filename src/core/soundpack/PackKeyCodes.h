#pragma once

// Pack key codes → the evdev key codes the typing controller speaks (KeyCodes.h).
//
// Packs number keys with PC set-1 scan codes. The main block (1 … 88: Esc, digits, letters,
// modifiers, keypad, F1 … F12) equals the evdev KEY_* code. Extended keys carry the 0xE0
// prefix in the high byte, written as 0x0E.., 0xE0.. or (the navigation keys of the keypad
// block) 0xEE..; their low byte maps as the kernel's set-1 table does (0x1C keypad Enter,
// 0x48 Up, 0x53 Delete, 0x5B left Meta, ...).

#include "core/model/KeyCodes.h"

#include <cstdint>
#include <optional>

namespace kivo {

// The evdev code (1 … 127) of a pack key code, or none for a code no keyboard key has.
std::optional<KeyCode> evdevCodeOfPackKey(std::uint32_t packCode);

} // namespace kivo
