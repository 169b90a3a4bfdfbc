#include "core/soundpack/KeyboardEventCodes.h"

#include <linux/input-event-codes.h>

#include <utility>

namespace kivo {

namespace {

// The writing-system, functional, control-pad, arrow and numpad keys of the KeyboardEvent.code
// standard, with the older names some packs still use ("OSLeft"), and the packs' mouse buttons.
// Keys whose evdev code lies past the pack key map (F13 and up, media keys) are left out: no
// pack sound can reach them.
constexpr std::pair<std::string_view, KeyCode> kTable[] = {
    {"Escape", KEY_ESC},
    {"Digit1", KEY_1},
    {"Digit2", KEY_2},
    {"Digit3", KEY_3},
    {"Digit4", KEY_4},
    {"Digit5", KEY_5},
    {"Digit6", KEY_6},
    {"Digit7", KEY_7},
    {"Digit8", KEY_8},
    {"Digit9", KEY_9},
    {"Digit0", KEY_0},
    {"Minus", KEY_MINUS},
    {"Equal", KEY_EQUAL},
    {"Backspace", KEY_BACKSPACE},
    {"Tab", KEY_TAB},
    {"KeyQ", KEY_Q},
    {"KeyW", KEY_W},
    {"KeyE", KEY_E},
    {"KeyR", KEY_R},
    {"KeyT", KEY_T},
    {"KeyY", KEY_Y},
    {"KeyU", KEY_U},
    {"KeyI", KEY_I},
    {"KeyO", KEY_O},
    {"KeyP", KEY_P},
    {"BracketLeft", KEY_LEFTBRACE},
    {"BracketRight", KEY_RIGHTBRACE},
    {"Enter", KEY_ENTER},
    {"ControlLeft", KEY_LEFTCTRL},
    {"KeyA", KEY_A},
    {"KeyS", KEY_S},
    {"KeyD", KEY_D},
    {"KeyF", KEY_F},
    {"KeyG", KEY_G},
    {"KeyH", KEY_H},
    {"KeyJ", KEY_J},
    {"KeyK", KEY_K},
    {"KeyL", KEY_L},
    {"Semicolon", KEY_SEMICOLON},
    {"Quote", KEY_APOSTROPHE},
    {"Backquote", KEY_GRAVE},
    {"ShiftLeft", KEY_LEFTSHIFT},
    {"Backslash", KEY_BACKSLASH},
    {"KeyZ", KEY_Z},
    {"KeyX", KEY_X},
    {"KeyC", KEY_C},
    {"KeyV", KEY_V},
    {"KeyB", KEY_B},
    {"KeyN", KEY_N},
    {"KeyM", KEY_M},
    {"Comma", KEY_COMMA},
    {"Period", KEY_DOT},
    {"Slash", KEY_SLASH},
    {"ShiftRight", KEY_RIGHTSHIFT},
    {"NumpadMultiply", KEY_KPASTERISK},
    {"AltLeft", KEY_LEFTALT},
    {"Space", KEY_SPACE},
    {"CapsLock", KEY_CAPSLOCK},
    {"F1", KEY_F1},
    {"F2", KEY_F2},
    {"F3", KEY_F3},
    {"F4", KEY_F4},
    {"F5", KEY_F5},
    {"F6", KEY_F6},
    {"F7", KEY_F7},
    {"F8", KEY_F8},
    {"F9", KEY_F9},
    {"F10", KEY_F10},
    {"NumLock", KEY_NUMLOCK},
    {"ScrollLock", KEY_SCROLLLOCK},
    {"Numpad7", KEY_KP7},
    {"Numpad8", KEY_KP8},
    {"Numpad9", KEY_KP9},
    {"NumpadSubtract", KEY_KPMINUS},
    {"Numpad4", KEY_KP4},
    {"Numpad5", KEY_KP5},
    {"Numpad6", KEY_KP6},
    {"NumpadAdd", KEY_KPPLUS},
    {"Numpad1", KEY_KP1},
    {"Numpad2", KEY_KP2},
    {"Numpad3", KEY_KP3},
    {"Numpad0", KEY_KP0},
    {"NumpadDecimal", KEY_KPDOT},
    {"IntlBackslash", KEY_102ND},
    {"F11", KEY_F11},
    {"F12", KEY_F12},
    {"IntlRo", KEY_RO},
    {"Convert", KEY_HENKAN},
    {"KanaMode", KEY_KATAKANAHIRAGANA},
    {"NonConvert", KEY_MUHENKAN},
    {"NumpadEnter", KEY_KPENTER},
    {"ControlRight", KEY_RIGHTCTRL},
    {"NumpadDivide", KEY_KPSLASH},
    {"PrintScreen", KEY_SYSRQ},
    {"AltRight", KEY_RIGHTALT},
    {"Home", KEY_HOME},
    {"ArrowUp", KEY_UP},
    {"PageUp", KEY_PAGEUP},
    {"ArrowLeft", KEY_LEFT},
    {"ArrowRight", KEY_RIGHT},
    {"End", KEY_END},
    {"ArrowDown", KEY_DOWN},
    {"PageDown", KEY_PAGEDOWN},
    {"Insert", KEY_INSERT},
    {"Delete", KEY_DELETE},
    {"NumpadEqual", KEY_KPEQUAL},
    {"Pause", KEY_PAUSE},
    {"NumpadComma", KEY_KPCOMMA},
    {"Lang1", KEY_HANGEUL},
    {"Lang2", KEY_HANJA},
    {"IntlYen", KEY_YEN},
    {"MetaLeft", KEY_LEFTMETA},
    {"MetaRight", KEY_RIGHTMETA},
    {"OSLeft", KEY_LEFTMETA},
    {"OSRight", KEY_RIGHTMETA},
    {"ContextMenu", KEY_COMPOSE},
    {"MouseLeft", BTN_LEFT},
    {"MouseRight", BTN_RIGHT},
    {"MouseMiddle", BTN_MIDDLE},
};

} // namespace

std::optional<KeyCode> evdevCodeOfKeyboardEventCode(std::string_view name) {
    for (const auto& [code, evdev] : kTable) {
        if (code == name) {
            return evdev;
        }
    }
    return std::nullopt;
}

} // namespace kivo
