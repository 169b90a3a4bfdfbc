#pragma once

// Key codes: the evdev KEY_* codes of linux/input-event-codes.h are the one vocabulary for keys
// from the input sources through the detector, the controllers, the sound packs and the traces.
// The evdev source reports them as they are; the X11 source subtracts the X server's keycode
// offset of 8; pack key codes map onto them directly (PackKeyCodes.h).
//
// A code says which key, never what happened to it: a press, an auto-repeat and a release of
// one key carry the same code, and what a key is (keyRole, keySoundKind) does not depend on
// which of the three it was.

#include <cstdint>
#include <optional>

namespace kivo {

using KeyCode = std::uint16_t; // evdev KEY_* code, 0 … key::max

namespace key {
// KEY_RESERVED, which no keyboard reports: stands for "no particular key" where an event
// carries none (a special key's press, a version-1 trace code no key has). Sounds as an
// ordinary key in the middle of the keyboard, and no pack has a sound of its own for it.
inline constexpr KeyCode reserved = 0;
inline constexpr KeyCode esc = 1;
inline constexpr KeyCode backspace = 14;
inline constexpr KeyCode enter = 28;
inline constexpr KeyCode leftCtrl = 29;
inline constexpr KeyCode a = 30;
inline constexpr KeyCode leftShift = 42;
inline constexpr KeyCode rightShift = 54;
inline constexpr KeyCode leftAlt = 56;
inline constexpr KeyCode space = 57;
inline constexpr KeyCode capsLock = 58;
inline constexpr KeyCode kpEnter = 96;
inline constexpr KeyCode rightCtrl = 97;
inline constexpr KeyCode rightAlt = 100;
inline constexpr KeyCode leftMeta = 125;
inline constexpr KeyCode rightMeta = 126;
inline constexpr KeyCode fn = 0x1d0;
inline constexpr KeyCode max = 0x2ff; // KEY_MAX
} // namespace key

// What a code is to the input detector.
enum class KeyRole : std::uint8_t {
    typing,   // the typing block, keypad, navigation and function keys (F1 … F24), national keys
    modifier, // Shift, Control, Alt (AltGr included), Meta, Fn
    capsLock, // Caps Lock: a lock, not a held modifier
    special,  // media and special-function keys: volume, playback, brightness, launchers, …
    notAKey,  // KEY_RESERVED, buttons (BTN_*, reported by pointers, pads and joysticks) and
              // anything past key::max
};

// Any 32-bit value: sources hand on what the device reported.
KeyRole keyRole(std::uint32_t code);

// The modifier groups; two keys of one group (left and right Shift) hold the same modifier.
enum class Modifier : std::uint8_t { shift, control, alt, meta, fn };

// The group of a modifier key (keyRole == modifier), none for any other code.
std::optional<Modifier> modifierOf(KeyCode code);

// The family of key sound a key press plays: Space, Enter (and keypad Enter) and Backspace have
// their own samples; every other code, key::reserved included, plays an ordinary key.
enum class KeySoundKind : std::uint8_t { key, space, enter, back };

KeySoundKind keySoundKind(KeyCode code);

} // namespace kivo
