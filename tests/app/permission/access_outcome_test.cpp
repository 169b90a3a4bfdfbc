// Guards the one line a grant's outcome is logged and shown with: every line pkexec or the
// helper wrote is kept (the one that says what happened is not dropped), and a flood is cut
// short on a character boundary.
#include "app/permission/AccessOutcome.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

TEST(AccessOutcomeLine, KeepsEveryLineEndedWithAFullStop) {
    EXPECT_EQ(oneLine("Error executing command as another user: Not authorized\n\n"
                      "This incident has been reported.\n"),
              "Error executing command as another user: Not authorized. This incident has been "
              "reported.");
    EXPECT_EQ(oneLine("  spaced out \r\n\t\nWhat now?\n"), "spaced out. What now?");
    EXPECT_EQ(oneLine("\n \n"), "");
}

TEST(AccessOutcomeLine, AFloodIsCutAtThreeHundredBytesOnACharacterBoundary) {
    const std::string flood = std::string(299, 'a') + "\u00e9\u00e9\u00e9"; // é is two bytes
    const std::string line = oneLine(flood);
    EXPECT_EQ(line, std::string(299, 'a') + "\u2026"); // é would straddle byte 300
    EXPECT_EQ(oneLine(std::string(1'000'000, 'x')).size(), 300U + 3U);
}

} // namespace
} // namespace kivo
