#include "core/model/KeyCodes.h"

namespace kivo {
namespace {

// Ranges of linux/input-event-codes.h, inclusive.
constexpr std::uint32_t kLastMainBlockKey = 112;  // KEY_MACRO: below it, all typing keys
constexpr std::uint32_t kFirstButton = 0x100;     // BTN_MISC …
constexpr std::uint32_t kLastButton = 0x15f;      // … up to KEY_OK, which is a key again
constexpr std::uint32_t kFirstDpadButton = 0x220; // BTN_DPAD_UP … BTN_DPAD_RIGHT
constexpr std::uint32_t kLastDpadButton = 0x223;
constexpr std::uint32_t kFirstTriggerHappy = 0x2c0; // BTN_TRIGGER_HAPPY … key::max
constexpr std::uint32_t kF13 = 183;
constexpr std::uint32_t kF24 = 194;

bool isButton(std::uint32_t code) {
    return (code >= kFirstButton && code <= kLastButton) ||
           (code >= kFirstDpadButton && code <= kLastDpadButton) || code >= kFirstTriggerHappy;
}

// Typing keys among the codes from KEY_MUTE (113) on, where the media keys begin.
bool isTypingKeyAboveMainBlock(std::uint32_t code) {
    switch (code) {
    case 117: // KEY_KPEQUAL
    case 118: // KEY_KPPLUSMINUS
    case 119: // KEY_PAUSE
    case 121: // KEY_KPCOMMA
    case 122: // KEY_HANGEUL
    case 123: // KEY_HANJA
    case 124: // KEY_YEN
    case 127: // KEY_COMPOSE (the context menu key)
    case 138: // KEY_HELP
    case 139: // KEY_MENU
    case 179: // KEY_KPLEFTPAREN
    case 180: // KEY_KPRIGHTPAREN
        return true;
    default:
        return code >= kF13 && code <= kF24;
    }
}

} // namespace

std::optional<Modifier> modifierOf(KeyCode code) {
    switch (code) {
    case key::leftShift:
    case key::rightShift:
        return Modifier::shift;
    case key::leftCtrl:
    case key::rightCtrl:
        return Modifier::control;
    case key::leftAlt:
    case key::rightAlt:
        return Modifier::alt;
    case key::leftMeta:
    case key::rightMeta:
        return Modifier::meta;
    case key::fn:
        return Modifier::fn;
    default:
        return std::nullopt;
    }
}

KeyRole keyRole(std::uint32_t code) {
    if (code == key::reserved || code > key::max || isButton(code)) {
        return KeyRole::notAKey;
    }
    const auto keyCode = static_cast<KeyCode>(code);
    if (keyCode == key::capsLock) {
        return KeyRole::capsLock;
    }
    if (modifierOf(keyCode)) {
        return KeyRole::modifier;
    }
    if (code <= kLastMainBlockKey || isTypingKeyAboveMainBlock(code)) {
        return KeyRole::typing;
    }
    return KeyRole::special;
}

KeySoundKind keySoundKind(KeyCode code) {
    switch (code) {
    case key::space:
        return KeySoundKind::space;
    case key::enter:
    case key::kpEnter:
        return KeySoundKind::enter;
    case key::backspace:
        return KeySoundKind::back;
    default:
        return KeySoundKind::key;
    }
}

} // namespace kivo
