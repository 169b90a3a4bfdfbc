#include "core/soundpack/PackKeyCodes.h"

namespace kivo {

namespace {

// The highest main-block scan code that is also its evdev code (0x58 = F12).
constexpr std::uint32_t kLastPlainCode = 0x58;
// The one main-block code the kernel leaves unassigned: no key reports it.
constexpr std::uint32_t kUnassignedPlainCode = 84;

// Low byte of an extended (0xE0-prefixed) scan code → evdev code; 0 = none.
KeyCode extendedEvdevCode(std::uint32_t low) {
    switch (low) {
    case 0x1C:
        return 96; // KEY_KPENTER
    case 0x1D:
        return 97; // KEY_RIGHTCTRL
    case 0x35:
        return 98; // KEY_KPSLASH
    case 0x37:
        return 99; // KEY_SYSRQ (Print Screen)
    case 0x38:
        return 100; // KEY_RIGHTALT
    case 0x45:
        return 119; // KEY_PAUSE
    case 0x47:
        return 102; // KEY_HOME
    case 0x48:
        return 103; // KEY_UP
    case 0x49:
        return 104; // KEY_PAGEUP
    case 0x4B:
        return 105; // KEY_LEFT
    case 0x4D:
        return 106; // KEY_RIGHT
    case 0x4F:
        return 107; // KEY_END
    case 0x50:
        return 108; // KEY_DOWN
    case 0x51:
        return 109; // KEY_PAGEDOWN
    case 0x52:
        return 110; // KEY_INSERT
    case 0x53:
        return 111; // KEY_DELETE
    case 0x5B:
        return 125; // KEY_LEFTMETA
    case 0x5C:
        return 126; // KEY_RIGHTMETA
    case 0x5D:
        return 127; // KEY_COMPOSE
    default:
        return 0;
    }
}

} // namespace

std::optional<KeyCode> evdevCodeOfPackKey(std::uint32_t packCode) {
    if (packCode >= 1 && packCode <= kLastPlainCode) {
        if (packCode == kUnassignedPlainCode) {
            return std::nullopt;
        }
        return static_cast<KeyCode>(packCode);
    }
    const std::uint32_t high = packCode >> 8;
    if (high == 0x0E || high == 0xE0 || high == 0xEE) {
        if (const KeyCode code = extendedEvdevCode(packCode & 0xFF); code != key::reserved) {
            return code;
        }
    }
    return std::nullopt;
}

} // namespace kivo
