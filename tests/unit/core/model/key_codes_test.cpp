// Guards the key vocabulary's two decisions besides a key's role (which the converter's table
// over every code checks): which keys have a sound family of their own, and which modifier keys
// hold the same modifier.
#include "core/model/KeyCodes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace kivo {
namespace {

TEST(KeyCodes, NamedCodesAreTheKernels) {
    EXPECT_EQ(key::space, KEY_SPACE);
    EXPECT_EQ(key::enter, KEY_ENTER);
    EXPECT_EQ(key::kpEnter, KEY_KPENTER);
    EXPECT_EQ(key::backspace, KEY_BACKSPACE);
    EXPECT_EQ(key::capsLock, KEY_CAPSLOCK);
    EXPECT_EQ(key::fn, KEY_FN);
    EXPECT_EQ(key::max, KEY_MAX);
}

TEST(KeyCodes, SpaceEnterAndBackspaceHaveTheirOwnSoundsEveryOtherCodeAnOrdinaryOne) {
    for (KeyCode code = 0; code <= key::max; ++code) {
        KeySoundKind expected = KeySoundKind::key;
        if (code == KEY_SPACE) {
            expected = KeySoundKind::space;
        } else if (code == KEY_ENTER || code == KEY_KPENTER) {
            expected = KeySoundKind::enter;
        } else if (code == KEY_BACKSPACE) {
            expected = KeySoundKind::back;
        }
        EXPECT_EQ(keySoundKind(code), expected) << code;
    }
}

TEST(KeyCodes, LeftAndRightModifiersHoldTheSameModifier) {
    const std::pair<KeyCode, Modifier> cases[] = {
        {KEY_LEFTSHIFT, Modifier::shift},
        {KEY_RIGHTSHIFT, Modifier::shift},
        {KEY_LEFTCTRL, Modifier::control},
        {KEY_RIGHTCTRL, Modifier::control},
        {KEY_LEFTALT, Modifier::alt},
        {KEY_RIGHTALT, Modifier::alt},
        {KEY_LEFTMETA, Modifier::meta},
        {KEY_RIGHTMETA, Modifier::meta},
        {KEY_FN, Modifier::fn},
    };
    for (const auto& [code, modifier] : cases) {
        EXPECT_EQ(modifierOf(code), modifier) << code;
        EXPECT_EQ(keyRole(code), KeyRole::modifier) << code;
    }
    // Caps Lock is a lock, not a held modifier.
    EXPECT_EQ(modifierOf(KEY_CAPSLOCK), std::nullopt);
    EXPECT_EQ(keyRole(KEY_CAPSLOCK), KeyRole::capsLock);
    EXPECT_EQ(modifierOf(KEY_A), std::nullopt);
}

} // namespace
} // namespace kivo
