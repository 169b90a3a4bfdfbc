#include "core/soundpack/ProfileKeyNames.h"

#include <linux/input-event-codes.h>

#include <cctype>
#include <string>

namespace kivo {

namespace {

struct Name {
    std::string_view name; // normalised: lower case, no spaces or underscores
    KeyCode first;
    KeyCode second; // 0: the name stands for one key
};

constexpr Name kTable[] = {
    {"esc", KEY_ESC, 0},
    {"escape", KEY_ESC, 0},
    {"1", KEY_1, 0},
    {"2", KEY_2, 0},
    {"3", KEY_3, 0},
    {"4", KEY_4, 0},
    {"5", KEY_5, 0},
    {"6", KEY_6, 0},
    {"7", KEY_7, 0},
    {"8", KEY_8, 0},
    {"9", KEY_9, 0},
    {"0", KEY_0, 0},
    {"-", KEY_MINUS, 0},
    {"minus", KEY_MINUS, 0},
    {"=", KEY_EQUAL, 0},
    {"equal", KEY_EQUAL, 0},
    {"backspace", KEY_BACKSPACE, 0},
    {"tab", KEY_TAB, 0},
    {"q", KEY_Q, 0},
    {"w", KEY_W, 0},
    {"e", KEY_E, 0},
    {"r", KEY_R, 0},
    {"t", KEY_T, 0},
    {"y", KEY_Y, 0},
    {"u", KEY_U, 0},
    {"i", KEY_I, 0},
    {"o", KEY_O, 0},
    {"p", KEY_P, 0},
    {"[", KEY_LEFTBRACE, 0},
    {"]", KEY_RIGHTBRACE, 0},
    {"enter", KEY_ENTER, KEY_KPENTER},
    {"return", KEY_ENTER, 0},
    {"ctrl", KEY_LEFTCTRL, KEY_RIGHTCTRL},
    {"control", KEY_LEFTCTRL, KEY_RIGHTCTRL},
    {"leftctrl", KEY_LEFTCTRL, 0},
    {"rightctrl", KEY_RIGHTCTRL, 0},
    {"ctrlleft", KEY_LEFTCTRL, 0},
    {"ctrlright", KEY_RIGHTCTRL, 0},
    {"a", KEY_A, 0},
    {"s", KEY_S, 0},
    {"d", KEY_D, 0},
    {"f", KEY_F, 0},
    {"g", KEY_G, 0},
    {"h", KEY_H, 0},
    {"j", KEY_J, 0},
    {"k", KEY_K, 0},
    {"l", KEY_L, 0},
    {";", KEY_SEMICOLON, 0},
    {"'", KEY_APOSTROPHE, 0},
    {"`", KEY_GRAVE, 0},
    {"shift", KEY_LEFTSHIFT, KEY_RIGHTSHIFT},
    {"leftshift", KEY_LEFTSHIFT, 0},
    {"rightshift", KEY_RIGHTSHIFT, 0},
    {"shiftleft", KEY_LEFTSHIFT, 0},
    {"shiftright", KEY_RIGHTSHIFT, 0},
    {"\\", KEY_BACKSLASH, 0},
    {"z", KEY_Z, 0},
    {"x", KEY_X, 0},
    {"c", KEY_C, 0},
    {"v", KEY_V, 0},
    {"b", KEY_B, 0},
    {"n", KEY_N, 0},
    {"m", KEY_M, 0},
    {",", KEY_COMMA, 0},
    {".", KEY_DOT, 0},
    {"/", KEY_SLASH, 0},
    {"alt", KEY_LEFTALT, KEY_RIGHTALT},
    {"leftalt", KEY_LEFTALT, 0},
    {"rightalt", KEY_RIGHTALT, 0},
    {"altgr", KEY_RIGHTALT, 0},
    {"space", KEY_SPACE, 0},
    {"spacebar", KEY_SPACE, 0},
    {"capslock", KEY_CAPSLOCK, 0},
    {"f1", KEY_F1, 0},
    {"f2", KEY_F2, 0},
    {"f3", KEY_F3, 0},
    {"f4", KEY_F4, 0},
    {"f5", KEY_F5, 0},
    {"f6", KEY_F6, 0},
    {"f7", KEY_F7, 0},
    {"f8", KEY_F8, 0},
    {"f9", KEY_F9, 0},
    {"f10", KEY_F10, 0},
    {"f11", KEY_F11, 0},
    {"f12", KEY_F12, 0},
    {"numlock", KEY_NUMLOCK, 0},
    {"scrolllock", KEY_SCROLLLOCK, 0},
    {"printscreen", KEY_SYSRQ, 0},
    {"print", KEY_SYSRQ, 0},
    {"pause", KEY_PAUSE, 0},
    {"insert", KEY_INSERT, 0},
    {"delete", KEY_DELETE, 0},
    {"del", KEY_DELETE, 0},
    {"home", KEY_HOME, 0},
    {"end", KEY_END, 0},
    {"pageup", KEY_PAGEUP, 0},
    {"pagedown", KEY_PAGEDOWN, 0},
    {"up", KEY_UP, 0},
    {"down", KEY_DOWN, 0},
    {"left", KEY_LEFT, 0},
    {"right", KEY_RIGHT, 0},
    {"windows", KEY_LEFTMETA, KEY_RIGHTMETA},
    {"leftwindows", KEY_LEFTMETA, 0},
    {"rightwindows", KEY_RIGHTMETA, 0},
    {"super", KEY_LEFTMETA, KEY_RIGHTMETA},
    {"meta", KEY_LEFTMETA, KEY_RIGHTMETA},
    {"cmd", KEY_LEFTMETA, KEY_RIGHTMETA},
    {"menu", KEY_COMPOSE, 0},
    {"apps", KEY_COMPOSE, 0},
};

std::string normalised(std::string_view name) {
    std::string text;
    for (const char c : name) {
        if (c != ' ' && c != '_') {
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return text;
}

} // namespace

std::vector<KeyCode> evdevCodesOfProfileKeyName(std::string_view name) {
    if (name.size() > 32) {
        return {};
    }
    const std::string key = normalised(name);
    for (const Name& entry : kTable) {
        if (entry.name == key) {
            if (entry.second == 0) {
                return {entry.first};
            }
            return {entry.first, entry.second};
        }
    }
    return {};
}

} // namespace kivo
