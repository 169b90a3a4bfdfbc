// Guards the evdev → macOS key table: the keys whose sounds differ, the modifiers, and that two
// different keys never collapse onto one code except where the keyboards share a position.

#include "core/model/EvdevKeyCodes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kivo {
namespace {

TEST(EvdevKeyCodes, TranslatesTheKeysTheCatalogDistinguishes) {
    const std::pair<std::uint32_t, std::int64_t> cases[] = {
        {57, 49},   // Space
        {28, 36},   // Enter
        {96, 76},   // keypad Enter
        {14, 51},   // Backspace
        {30, 0},    // A
        {44, 6},    // Z
        {2, 18},    // 1
        {1, 53},    // Escape
        {103, 126}, // Up
        {59, 122},  // F1
        {183, 105}, // F13
    };
    for (const auto& [evdev, mac] : cases) {
        EXPECT_EQ(macKeyCode(evdev), mac) << "evdev " << evdev;
    }
}

TEST(EvdevKeyCodes, ModifiersLandOnTheMacModifierCodes) {
    const std::map<std::uint32_t, std::int64_t> modifiers = {
        {126, 54}, {125, 55}, {42, 56},  {58, 57}, {56, 58},
        {29, 59},  {54, 60},  {100, 61}, {97, 62}, {0x1d0, 63},
    };
    for (const auto& [evdev, mac] : modifiers) {
        ASSERT_EQ(macKeyCode(evdev), mac) << "evdev " << evdev;
        EXPECT_TRUE(isModifierMacKeyCode(mac));
        EXPECT_FALSE(isSpecialFunctionKey(evdev));
    }
    EXPECT_FALSE(isModifierMacKeyCode(53));
    EXPECT_FALSE(isModifierMacKeyCode(64));
}

TEST(EvdevKeyCodes, DistinctKeysGiveDistinctCodesOutsideSharedPositions) {
    // Keys that sit on the same place of different layouts share a Mac code on purpose.
    // F13 … F15 sit where Print, Scroll Lock and Pause are.
    const std::set<std::uint32_t> aliases = {121, 122, 123, 138, 139, 183, 184, 185};
    std::map<std::int64_t, std::uint32_t> seen;
    for (std::uint32_t code = 0; code < 0x300; ++code) {
        const auto mac = macKeyCode(code);
        if (!mac || aliases.contains(code)) {
            continue;
        }
        const auto [it, inserted] = seen.emplace(*mac, code);
        EXPECT_TRUE(inserted) << "evdev " << code << " and " << it->second << " both give " << *mac;
    }
    EXPECT_GT(seen.size(), 100U);
}

TEST(EvdevKeyCodes, MediaKeysAreSpecialAndTypingKeysAndButtonsAreNot) {
    for (std::uint32_t media : {113U, 114U, 115U, 116U, 163U, 164U, 165U, 224U, 225U, 248U}) {
        EXPECT_TRUE(isSpecialFunctionKey(media)) << media;
        EXPECT_FALSE(macKeyCode(media).has_value()) << media;
    }
    for (std::uint32_t notSpecial : {57U, 28U, 30U, 0x110U, 0x14aU, 0x300U}) {
        EXPECT_FALSE(isSpecialFunctionKey(notSpecial)) << notSpecial;
    }
}

} // namespace
} // namespace kivo
