// Guards where a key sits across the keyboard for spatial sound: the main block spans the whole
// width left to right, keys beyond it (navigation, keypad, F13 … F24) sit at the right edge,
// the national keys at their neighbours' places, and codes of no key in the middle.
#include "core/model/KeyboardPosition.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace kivo {
namespace {

// The place of a key whose cap's middle is `centre` key widths from the block's left edge.
constexpr float at(float centre) {
    return 2.0F * centre / 15.0F - 1.0F;
}

TEST(KeyboardPosition, SpansTheMainBlockFromTheLeftEdgeToTheRightEdge) {
    struct Case {
        KeyCode code;
        float position;
    };
    const Case cases[] = {
        {KEY_ESC, at(0.5F)}, // the left edge's first key
        {KEY_GRAVE, at(0.5F)},
        {KEY_ZENKAKUHANKAKU, at(0.5F)}, // where JIS keyboards have ` instead
        {KEY_TAB, at(0.75F)},
        {KEY_A, at(2.25F)},
        {KEY_SPACE, at(6.875F)}, // just left of the middle
        {KEY_KATAKANAHIRAGANA, at(10.625F)},
        {KEY_ENTER, at(13.875F)},
        {KEY_BACKSPACE, at(14.0F)},
        {KEY_BACKSLASH, at(14.25F)},
        {KEY_FN, at(0.625F)}, // where a laptop has it
        {KEY_RIGHT, 1.0F},    // right of the block
        {KEY_KP0, 1.0F},
        {KEY_KPENTER, 1.0F},
        {KEY_SYSRQ, 1.0F},
        {KEY_F13, 1.0F},
        {KEY_F16, 1.0F},
        {KEY_F24, 1.0F},
        {KEY_RESERVED, 0.0F}, // no particular key: the special keys' presses
        {KEY_VOLUMEUP, 0.0F}, // not on the keyboard's face
        {KEY_MAX, 0.0F},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(keyboardPosition(c.code), c.position) << c.code;
    }
    // Left to right along the home row.
    const KeyCode homeRow[] = {KEY_CAPSLOCK,  KEY_A,          KEY_S,    KEY_D, KEY_F,
                               KEY_G,         KEY_H,          KEY_J,    KEY_K, KEY_L,
                               KEY_SEMICOLON, KEY_APOSTROPHE, KEY_ENTER};
    for (std::size_t i = 1; i < std::size(homeRow); ++i) {
        EXPECT_LT(keyboardPosition(homeRow[i - 1]), keyboardPosition(homeRow[i])) << i;
    }
}

} // namespace
} // namespace kivo
