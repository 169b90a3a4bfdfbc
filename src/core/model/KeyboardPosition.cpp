#include "core/model/KeyboardPosition.h"

#include <array>
#include <cmath>

namespace kivo {
namespace {

constexpr float kBlockWidth = 15.0F; // key widths from the left edge of Esc to Backspace's right
constexpr float kRightEdge = kBlockWidth; // arrows, navigation keys, keypad, F13 … F24

// The middle of each key's cap, in key widths from the block's left edge; NaN for codes that
// name no key on the keyboard's face. Indexed by evdev code (0 … 255); KEY_FN, the one key
// above that range, is handled in keyboardPosition.
constexpr std::array<float, 256> kKeyCentres = [] {
    std::array<float, 256> x{};
    x.fill(NAN);
    // Function row.
    x[1] = 0.5F;   // ESC
    x[59] = 2.5F;  // F1
    x[60] = 3.5F;  // F2
    x[61] = 4.5F;  // F3
    x[62] = 5.5F;  // F4
    x[63] = 7.0F;  // F5
    x[64] = 8.0F;  // F6
    x[65] = 9.0F;  // F7
    x[66] = 10.0F; // F8
    x[67] = 11.5F; // F9
    x[68] = 12.5F; // F10
    x[87] = 13.5F; // F11
    x[88] = 14.5F; // F12
    // Number row.
    x[41] = 0.5F;   // GRAVE
    x[85] = 0.5F;   // ZENKAKUHANKAKU, where JIS has it
    x[2] = 1.5F;    // 1
    x[3] = 2.5F;    // 2
    x[4] = 3.5F;    // 3
    x[5] = 4.5F;    // 4
    x[6] = 5.5F;    // 5
    x[7] = 6.5F;    // 6
    x[8] = 7.5F;    // 7
    x[9] = 8.5F;    // 8
    x[10] = 9.5F;   // 9
    x[11] = 10.5F;  // 0
    x[12] = 11.5F;  // MINUS
    x[13] = 12.5F;  // EQUAL
    x[124] = 13.5F; // YEN (JIS), beside Backspace
    x[14] = 14.0F;  // BACKSPACE, 2 wide
    // Top letter row.
    x[15] = 0.75F;  // TAB, 1.5 wide
    x[16] = 2.0F;   // Q
    x[17] = 3.0F;   // W
    x[18] = 4.0F;   // E
    x[19] = 5.0F;   // R
    x[20] = 6.0F;   // T
    x[21] = 7.0F;   // Y
    x[22] = 8.0F;   // U
    x[23] = 9.0F;   // I
    x[24] = 10.0F;  // O
    x[25] = 11.0F;  // P
    x[26] = 12.0F;  // LEFTBRACE
    x[27] = 13.0F;  // RIGHTBRACE
    x[43] = 14.25F; // BACKSLASH, 1.5 wide
    // Home row.
    x[58] = 0.875F;  // CAPSLOCK, 1.75 wide
    x[30] = 2.25F;   // A
    x[31] = 3.25F;   // S
    x[32] = 4.25F;   // D
    x[33] = 5.25F;   // F
    x[34] = 6.25F;   // G
    x[35] = 7.25F;   // H
    x[36] = 8.25F;   // J
    x[37] = 9.25F;   // K
    x[38] = 10.25F;  // L
    x[39] = 11.25F;  // SEMICOLON
    x[40] = 12.25F;  // APOSTROPHE
    x[28] = 13.875F; // ENTER, 2.25 wide
    // Bottom letter row.
    x[42] = 1.125F;  // LEFTSHIFT, 2.25 wide
    x[86] = 1.75F;   // 102ND, the ISO key beside left Shift
    x[44] = 2.75F;   // Z
    x[45] = 3.75F;   // X
    x[46] = 4.75F;   // C
    x[47] = 5.75F;   // V
    x[48] = 6.75F;   // B
    x[49] = 7.75F;   // N
    x[50] = 8.75F;   // M
    x[51] = 9.75F;   // COMMA
    x[52] = 10.75F;  // DOT
    x[53] = 11.75F;  // SLASH
    x[89] = 12.75F;  // RO (JIS), beside right Shift
    x[54] = 13.625F; // RIGHTSHIFT, 2.75 wide
    // Space row: Control, Meta, Alt 1.25 wide each, Space 6.25, then the right-hand keys.
    x[29] = 0.625F;   // LEFTCTRL
    x[125] = 1.875F;  // LEFTMETA
    x[56] = 3.125F;   // LEFTALT
    x[94] = 3.125F;   // MUHENKAN (JIS), beside Space
    x[123] = 3.125F;  // HANJA (Korean), in the same place
    x[57] = 6.875F;   // SPACE
    x[92] = 10.25F;   // HENKAN (JIS), beside Space
    x[122] = 10.25F;  // HANGEUL (Korean), in the same place
    x[100] = 10.625F; // RIGHTALT
    x[90] = 10.625F;  // KATAKANA, HIRAGANA and KATAKANAHIRAGANA (JIS), right of Henkan
    x[91] = 10.625F;
    x[93] = 10.625F;
    x[126] = 11.875F; // RIGHTMETA
    x[127] = 13.125F; // COMPOSE, the context menu key
    x[139] = 13.125F; // MENU, where keyboards that report it have it
    x[97] = 14.375F;  // RIGHTCTRL
    // Right of the main block: print / scroll / pause, navigation, arrows, keypad, F13 … F24.
    for (const int code :
         {99, 70, 119, 110, 138, 102, 104, 111, 107, 109, 105, 106, 108, 103, 69,  98, 55,  74, 71,
          72, 73, 78,  75,  76,  77,  79,  80,  81,  96,  82,  83,  117, 118, 121, 95, 179, 180}) {
        x[static_cast<std::size_t>(code)] = kRightEdge;
    }
    for (int code = 183; code <= 194; ++code) {
        x[static_cast<std::size_t>(code)] = kRightEdge;
    }
    return x;
}();

constexpr float kFnCentre = 0.625F; // where a laptop has it: left Control's place

float position(float centre) {
    return 2.0F * centre / kBlockWidth - 1.0F;
}

} // namespace

float keyboardPosition(KeyCode code) {
    if (code == key::fn) {
        return position(kFnCentre);
    }
    if (code >= kKeyCentres.size()) {
        return 0.0F;
    }
    const float centre = kKeyCentres[code];
    if (std::isnan(centre)) {
        return 0.0F;
    }
    return position(centre);
}

} // namespace kivo
