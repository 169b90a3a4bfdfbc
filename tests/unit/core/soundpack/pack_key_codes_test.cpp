// Guards the mapping from the packs' scan codes to the controller's key codes: the main block
// and the 0xE0-prefixed keys in all three spellings reach the right key, and codes no keyboard
// key has are reported as unmatched rather than landing on some other key.
#include "core/soundpack/PackKeyCodes.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(PackKeyCodes, MapScanCodesThroughTheEvdevTable) {
    const struct {
        std::uint32_t pack;
        std::int64_t controller;
    } cases[] = {
        {1, 0x35},     // Esc
        {30, 0x00},    // A
        {57, 49},      // Space
        {28, 36},      // Enter
        {14, 51},      // Backspace
        {42, 0x38},    // left Shift
        {88, 0x6F},    // F12
        {3612, 76},    // keypad Enter, 0x0E1C
        {57416, 0x7E}, // Up, 0xE048
        {57424, 0x7D}, // Down, 0xE050
        {3667, 0x75},  // Delete, 0x0E53
        {61011, 0x75}, // Delete of the navigation block, 0xEE53
        {3675, 0x37},  // left Meta (Command), 0x0E5B
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controllerKeyOfPackKey(c.pack), c.controller) << c.pack;
    }
}

TEST(PackKeyCodes, LeaveKeysWithoutACounterpartUnmatched) {
    for (const std::uint32_t code : {0U, 84U, 89U, 200U, 0x0E99U, 0xE000U, 0x1C1CU, 65535U}) {
        EXPECT_FALSE(controllerKeyOfPackKey(code).has_value()) << code;
    }
    // Print Screen (0x0E37 → KEY_SYSRQ) sits where the input table puts it: on F13.
    EXPECT_EQ(evdevCodeOfPackKey(3639), 99U);
    EXPECT_EQ(controllerKeyOfPackKey(3639), 0x69);
}

} // namespace
} // namespace kivo
