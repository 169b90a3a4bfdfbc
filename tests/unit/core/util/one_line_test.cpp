// Guards messages against text from elsewhere that would split them or steer the terminal.
#include "core/util/OneLine.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(OneLine, DropsTrailingWhiteSpaceAndEscapesEveryOtherControlCharacter) {
    const struct {
        std::string_view text;
        std::string_view line;
    } cases[] = {
        {"ZIP uncompressed data is wrong size (read 1, expected 2)\n",
         "ZIP uncompressed data is wrong size (read 1, expected 2)"},
        {"trailing \r\n\t \n", "trailing"},
        {"conf\ng.json", "conf\\ng.json"},
        {"a\rb\tc", "a\\rb\\tc"},
        {std::string_view("nul\0here", 8), "nul\\x00here"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"  leading kept", "  leading kept"},
        {"Grüße, 鍵.wav", "Grüße, 鍵.wav"},
        {"", ""},
        {"\n", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asOneLine(c.text), c.line) << c.line;
    }
}

} // namespace
} // namespace kivo
