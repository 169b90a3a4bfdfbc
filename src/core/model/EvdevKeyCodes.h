#pragma once

#include <cstdint>
#include <optional>

namespace kivo {

// The one translation from evdev KEY_* codes (linux/input-event-codes.h) to the macOS virtual
// key codes that the sound names and the interaction controller speak. Both input sources
// deliver evdev codes (the X11 source subtracts its keycode offset of 8 first); only the detector
// translates. Positions follow the ANSI / ISO / JIS keyboards key for key: Space 57 → 49,
// Enter 28 → 36, keypad Enter 96 → 76, Backspace 14 → 51, the modifiers → 54 … 63.

// The macOS virtual key code of an evdev key, or nothing for a key without one (media keys,
// special-function keys, keys the Mac keyboards lack).
std::optional<std::int64_t> macKeyCode(std::uint32_t evdevCode);

// macOS codes of the modifier keys (54 … 63: right Command, left Command, Shift, Caps Lock,
// Option, Control, right Shift, right Option, right Control, Fn).
bool isModifierMacKeyCode(std::int64_t macCode);

// A media or special-function key (volume, brightness, playback, eject, power, launcher keys …):
// keys that arrive on the Mac as system-defined events, not as key presses. Buttons (BTN_*) are
// never keys here.
bool isSpecialFunctionKey(std::uint32_t evdevCode);

} // namespace kivo
