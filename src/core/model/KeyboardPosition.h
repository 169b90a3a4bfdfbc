#pragma once

#include "core/model/KeyCodes.h"

namespace kivo {

// Where a key sits across a standard keyboard, for placing its sound between the speakers: −1
// at the left edge, +1 at the right edge, 0 in the middle.
//
// The span is the main block of the ANSI layout, 15 key widths from the left of Esc, `, Tab,
// Caps Lock, left Shift and left Control to the right of Backspace, \, Enter, right Shift and
// right Control: the block every keyboard has, laptop or full size. A key's position is the
// middle of its cap, so Esc and ` sit at −0.93 and Backspace at +0.87. The arrows, the
// navigation keys, the keypad and F13 … F24 lie right of that block on every keyboard that has
// them and sit at the right edge (+1). The ISO, JIS and Korean extra keys take the place of
// their neighbours. Any other code (media keys, key::reserved) is the middle.
float keyboardPosition(KeyCode code);

} // namespace kivo
