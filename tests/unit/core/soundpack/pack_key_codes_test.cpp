// Guards the mapping from the packs' scan codes to evdev key codes: the main block and the
// 0xE0-prefixed keys in all three spellings reach the right key, codes no keyboard key has are
// reported as unmatched rather than landing on some other key, and every code that maps fits
// the pack key map.
#include "core/soundpack/PackKeyCodes.h"
#include "core/soundpack/PackKeyMap.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace kivo {
namespace {

TEST(PackKeyCodes, MapScanCodesToEvdevKeys) {
    const struct {
        std::uint32_t pack;
        KeyCode evdev;
    } cases[] = {
        // The main block: the scan code is the evdev code.
        {1, KEY_ESC},
        {14, KEY_BACKSPACE},
        {28, KEY_ENTER},
        {30, KEY_A},
        {42, KEY_LEFTSHIFT},
        {57, KEY_SPACE},
        {85, KEY_ZENKAKUHANKAKU},
        {88, KEY_F12},
        // Extended keys: 0x0E.., 0xE0.. or 0xEE.. and the low byte.
        {0x0E1C, KEY_KPENTER},
        {0xE048, KEY_UP},
        {0xE050, KEY_DOWN},
        {0x0E53, KEY_DELETE},
        {0xEE53, KEY_DELETE},
        {0x0E5B, KEY_LEFTMETA},
        {0x0E37, KEY_SYSRQ},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(evdevCodeOfPackKey(c.pack), c.evdev) << c.pack;
    }
}

TEST(PackKeyCodes, LeaveCodesOfNoKeyUnmatchedAndMapTheRestIntoTheKeyMap) {
    // 84 is the one main-block code the kernel leaves unassigned.
    for (const std::uint32_t code : {0U, 84U, 89U, 200U, 0x0E99U, 0xE000U, 0x1C1CU, 65535U}) {
        EXPECT_FALSE(evdevCodeOfPackKey(code).has_value()) << code;
    }
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        if (const auto key = evdevCodeOfPackKey(code)) {
            EXPECT_NE(*key, KEY_RESERVED) << code;
            EXPECT_LT(*key, PackKeyMap::kKeyCount) << code;
        }
    }
}

} // namespace
} // namespace kivo
