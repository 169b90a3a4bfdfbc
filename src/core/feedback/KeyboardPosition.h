#pragma once

#include <cstdint>

namespace kivo {

// Where a key sits across a standard keyboard, for placing its sound between the speakers: −1
// at the left edge, +1 at the right edge, 0 in the middle.
//
// The span is the main block of the ANSI layout, 15 key widths from the left of Esc, `, Tab,
// Caps Lock, left Shift and left Control to the right of Backspace, \, Return, right Shift and
// right Control: the block every keyboard has, laptop or full size. A key's position is the
// middle of its cap, so Esc and ` sit at −0.93 and Backspace at +0.87. The arrows, the
// navigation keys and the keypad lie right of that block on every keyboard that has them and
// sit at the right edge (+1). The ISO and JIS extra keys take the place of their neighbours.
// Codes are the macOS virtual key codes of EvdevKeyCodes.h; any other code, and the −1 of a
// modifier or media key that carries none, is the middle.
float keyboardPosition(std::int64_t macKeyCode);

} // namespace kivo
