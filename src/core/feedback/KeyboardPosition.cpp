#include "core/feedback/KeyboardPosition.h"

#include <array>
#include <cmath>

namespace kivo {
namespace {

constexpr float kBlockWidth = 15.0F; // key widths from the left edge of Esc to Backspace's right
constexpr float kRightEdge = kBlockWidth; // arrows, navigation keys and the keypad

// The middle of each key's cap, in key widths from the block's left edge; NaN for codes that
// name no key. Indexed by macOS virtual key code (0 … 127).
constexpr std::array<float, 128> kKeyCentres = [] {
    std::array<float, 128> x{};
    x.fill(NAN);
    // Function row.
    x[0x35] = 0.5F; // Esc
    x[0x7A] = 2.5F; // F1
    x[0x78] = 3.5F;
    x[0x63] = 4.5F;
    x[0x76] = 5.5F; // F4
    x[0x60] = 7.0F; // F5
    x[0x61] = 8.0F;
    x[0x62] = 9.0F;
    x[0x64] = 10.0F; // F8
    x[0x65] = 11.5F; // F9
    x[0x6D] = 12.5F;
    x[0x67] = 13.5F;
    x[0x6F] = 14.5F; // F12
    // Number row.
    x[0x32] = 0.5F; // `
    x[0x12] = 1.5F; // 1
    x[0x13] = 2.5F;
    x[0x14] = 3.5F;
    x[0x15] = 4.5F;
    x[0x17] = 5.5F; // 5
    x[0x16] = 6.5F;
    x[0x1A] = 7.5F;
    x[0x1C] = 8.5F;
    x[0x19] = 9.5F;
    x[0x1D] = 10.5F; // 0
    x[0x1B] = 11.5F; // -
    x[0x18] = 12.5F; // =
    x[0x5D] = 13.5F; // JIS Yen, beside Backspace
    x[0x33] = 14.0F; // Backspace, 2 wide
    // Top letter row.
    x[0x30] = 0.75F; // Tab, 1.5 wide
    x[0x0C] = 2.0F;  // Q
    x[0x0D] = 3.0F;
    x[0x0E] = 4.0F;
    x[0x0F] = 5.0F;
    x[0x11] = 6.0F; // T
    x[0x10] = 7.0F;
    x[0x20] = 8.0F;
    x[0x22] = 9.0F;
    x[0x1F] = 10.0F;
    x[0x23] = 11.0F;  // P
    x[0x21] = 12.0F;  // [
    x[0x1E] = 13.0F;  // ]
    x[0x2A] = 14.25F; // \, 1.5 wide
    // Home row.
    x[0x39] = 0.875F; // Caps Lock, 1.75 wide
    x[0x00] = 2.25F;  // A
    x[0x01] = 3.25F;
    x[0x02] = 4.25F;
    x[0x03] = 5.25F;
    x[0x05] = 6.25F; // G
    x[0x04] = 7.25F;
    x[0x26] = 8.25F;
    x[0x28] = 9.25F;
    x[0x25] = 10.25F;  // L
    x[0x29] = 11.25F;  // ;
    x[0x27] = 12.25F;  // '
    x[0x24] = 13.875F; // Return, 2.25 wide
    // Bottom letter row.
    x[0x38] = 1.125F; // left Shift, 2.25 wide
    x[0x0A] = 1.75F;  // ISO key beside left Shift
    x[0x06] = 2.75F;  // Z
    x[0x07] = 3.75F;
    x[0x08] = 4.75F;
    x[0x09] = 5.75F;
    x[0x0B] = 6.75F; // B
    x[0x2D] = 7.75F;
    x[0x2E] = 8.75F; // M
    x[0x2B] = 9.75F; // ,
    x[0x2F] = 10.75F;
    x[0x2C] = 11.75F;  // /
    x[0x5E] = 12.75F;  // JIS underscore, beside right Shift
    x[0x3C] = 13.625F; // right Shift, 2.75 wide
    // Space row: Control, Super, Alt 1.25 wide each, Space 6.25, then the right-hand keys.
    x[0x3B] = 0.625F;  // left Control
    x[0x3F] = 0.625F;  // Fn (where a laptop has it)
    x[0x37] = 1.875F;  // left Super (Command)
    x[0x3A] = 3.125F;  // left Alt (Option)
    x[0x66] = 3.125F;  // JIS Eisu, beside Space
    x[0x31] = 6.875F;  // Space
    x[0x68] = 10.25F;  // JIS Kana, beside Space
    x[0x3D] = 10.625F; // right Alt (Option)
    x[0x36] = 11.875F; // right Super (Command)
    x[0x6E] = 13.125F; // Menu
    x[0x3E] = 14.375F; // right Control
    // Right of the main block: print / scroll / pause, navigation, arrows, keypad.
    for (const int code : {0x69, 0x6B, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77, 0x79, 0x7B, 0x7C,
                           0x7D, 0x7E, 0x41, 0x43, 0x45, 0x47, 0x4B, 0x4C, 0x4E, 0x51, 0x52,
                           0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C, 0x5F}) {
        x[static_cast<std::size_t>(code)] = kRightEdge;
    }
    return x;
}();

} // namespace

float keyboardPosition(std::int64_t macKeyCode) {
    if (macKeyCode < 0 || macKeyCode >= static_cast<std::int64_t>(kKeyCentres.size())) {
        return 0.0F;
    }
    const float centre = kKeyCentres[static_cast<std::size_t>(macKeyCode)];
    if (std::isnan(centre)) {
        return 0.0F;
    }
    return 2.0F * centre / kBlockWidth - 1.0F;
}

} // namespace kivo
