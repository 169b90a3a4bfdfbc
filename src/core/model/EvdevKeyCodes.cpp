#include "core/model/EvdevKeyCodes.h"

#include <array>

namespace kivo {
namespace {

// evdev code → macOS virtual key code; -1 = no such key. Indexed by evdev code (0 … 127);
// the few keys above that range are handled in macKeyCode.
constexpr std::array<std::int16_t, 128> kLowTable = [] {
    std::array<std::int16_t, 128> t{};
    t.fill(-1);
    t[1] = 0x35;   // ESC
    t[2] = 0x12;   // 1
    t[3] = 0x13;   // 2
    t[4] = 0x14;   // 3
    t[5] = 0x15;   // 4
    t[6] = 0x17;   // 5
    t[7] = 0x16;   // 6
    t[8] = 0x1A;   // 7
    t[9] = 0x1C;   // 8
    t[10] = 0x19;  // 9
    t[11] = 0x1D;  // 0
    t[12] = 0x1B;  // MINUS
    t[13] = 0x18;  // EQUAL
    t[14] = 0x33;  // BACKSPACE (the Mac's Delete)
    t[15] = 0x30;  // TAB
    t[16] = 0x0C;  // Q
    t[17] = 0x0D;  // W
    t[18] = 0x0E;  // E
    t[19] = 0x0F;  // R
    t[20] = 0x11;  // T
    t[21] = 0x10;  // Y
    t[22] = 0x20;  // U
    t[23] = 0x22;  // I
    t[24] = 0x1F;  // O
    t[25] = 0x23;  // P
    t[26] = 0x21;  // LEFTBRACE
    t[27] = 0x1E;  // RIGHTBRACE
    t[28] = 0x24;  // ENTER (Return)
    t[29] = 0x3B;  // LEFTCTRL
    t[30] = 0x00;  // A
    t[31] = 0x01;  // S
    t[32] = 0x02;  // D
    t[33] = 0x03;  // F
    t[34] = 0x05;  // G
    t[35] = 0x04;  // H
    t[36] = 0x26;  // J
    t[37] = 0x28;  // K
    t[38] = 0x25;  // L
    t[39] = 0x29;  // SEMICOLON
    t[40] = 0x27;  // APOSTROPHE
    t[41] = 0x32;  // GRAVE
    t[42] = 0x38;  // LEFTSHIFT
    t[43] = 0x2A;  // BACKSLASH
    t[44] = 0x06;  // Z
    t[45] = 0x07;  // X
    t[46] = 0x08;  // C
    t[47] = 0x09;  // V
    t[48] = 0x0B;  // B
    t[49] = 0x2D;  // N
    t[50] = 0x2E;  // M
    t[51] = 0x2B;  // COMMA
    t[52] = 0x2F;  // DOT
    t[53] = 0x2C;  // SLASH
    t[54] = 0x3C;  // RIGHTSHIFT
    t[55] = 0x43;  // KPASTERISK
    t[56] = 0x3A;  // LEFTALT (Option)
    t[57] = 0x31;  // SPACE
    t[58] = 0x39;  // CAPSLOCK
    t[59] = 0x7A;  // F1
    t[60] = 0x78;  // F2
    t[61] = 0x63;  // F3
    t[62] = 0x76;  // F4
    t[63] = 0x60;  // F5
    t[64] = 0x61;  // F6
    t[65] = 0x62;  // F7
    t[66] = 0x64;  // F8
    t[67] = 0x65;  // F9
    t[68] = 0x6D;  // F10
    t[69] = 0x47;  // NUMLOCK (the Mac keypad's Clear sits there)
    t[70] = 0x6B;  // SCROLLLOCK (F14 on the Mac's extended keyboard)
    t[71] = 0x59;  // KP7
    t[72] = 0x5B;  // KP8
    t[73] = 0x5C;  // KP9
    t[74] = 0x4E;  // KPMINUS
    t[75] = 0x56;  // KP4
    t[76] = 0x57;  // KP5
    t[77] = 0x58;  // KP6
    t[78] = 0x45;  // KPPLUS
    t[79] = 0x53;  // KP1
    t[80] = 0x54;  // KP2
    t[81] = 0x55;  // KP3
    t[82] = 0x52;  // KP0
    t[83] = 0x41;  // KPDOT
    t[86] = 0x0A;  // 102ND (ISO key beside left Shift)
    t[87] = 0x67;  // F11
    t[88] = 0x6F;  // F12
    t[89] = 0x5E;  // RO (JIS underscore)
    t[92] = 0x68;  // HENKAN (JIS Kana)
    t[94] = 0x66;  // MUHENKAN (JIS Eisu)
    t[95] = 0x5F;  // KPJPCOMMA
    t[96] = 0x4C;  // KPENTER
    t[97] = 0x3E;  // RIGHTCTRL
    t[98] = 0x4B;  // KPSLASH
    t[99] = 0x69;  // SYSRQ / Print (F13)
    t[100] = 0x3D; // RIGHTALT (right Option)
    t[102] = 0x73; // HOME
    t[103] = 0x7E; // UP
    t[104] = 0x74; // PAGEUP
    t[105] = 0x7B; // LEFT
    t[106] = 0x7C; // RIGHT
    t[107] = 0x77; // END
    t[108] = 0x7D; // DOWN
    t[109] = 0x79; // PAGEDOWN
    t[110] = 0x72; // INSERT (Help)
    t[111] = 0x75; // DELETE (forward delete)
    t[117] = 0x51; // KPEQUAL
    t[119] = 0x71; // PAUSE (F15)
    t[121] = 0x5F; // KPCOMMA
    t[122] = 0x68; // HANGEUL (Kana position)
    t[123] = 0x66; // HANJA (Eisu position)
    t[124] = 0x5D; // YEN
    t[125] = 0x37; // LEFTMETA (Command)
    t[126] = 0x36; // RIGHTMETA (right Command)
    t[127] = 0x6E; // COMPOSE (context menu)
    return t;
}();

constexpr std::uint32_t kKeyHelp = 138;
constexpr std::uint32_t kKeyMenu = 139;
constexpr std::uint32_t kKeyF13 = 183;
constexpr std::uint32_t kKeyF20 = 190;
constexpr std::uint32_t kKeyFn = 0x1d0;
constexpr std::uint32_t kFirstButton = 0x100; // BTN_MISC … BTN_GEAR_UP
constexpr std::uint32_t kLastButton = 0x151;
constexpr std::uint32_t kKeyMax = 0x2ff;

// F13 … F20 in evdev order.
constexpr std::array<std::int16_t, 8> kF13to20 = {0x69, 0x6B, 0x71, 0x6A, 0x40, 0x4F, 0x50, 0x5A};

} // namespace

std::optional<std::int64_t> macKeyCode(std::uint32_t evdevCode) {
    if (evdevCode < kLowTable.size()) {
        const std::int16_t mac = kLowTable[evdevCode];
        if (mac < 0) {
            return std::nullopt;
        }
        return mac;
    }
    if (evdevCode == kKeyHelp) {
        return 0x72;
    }
    if (evdevCode == kKeyMenu) {
        return 0x6E;
    }
    if (evdevCode >= kKeyF13 && evdevCode <= kKeyF20) {
        return kF13to20[evdevCode - kKeyF13];
    }
    if (evdevCode == kKeyFn) {
        return 0x3F;
    }
    return std::nullopt;
}

bool isModifierMacKeyCode(std::int64_t macCode) {
    return macCode >= 54 && macCode <= 63;
}

bool isSpecialFunctionKey(std::uint32_t evdevCode) {
    // KEY_MUTE (113) and everything after it that is neither a typing key of the table nor a
    // button: volume, power, playback, brightness, launcher and browser keys.
    if (evdevCode < 113 || evdevCode > kKeyMax) {
        return false;
    }
    if (evdevCode >= kFirstButton && evdevCode <= kLastButton) {
        return false;
    }
    return !macKeyCode(evdevCode).has_value();
}

} // namespace kivo
