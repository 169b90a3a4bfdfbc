// Guards the log's one prefix: every line a sink receives starts with "[Purlo] " exactly once,
// whatever the message's length (the stack buffer's edge and past it), so callers never spell
// it and what a test captures is what a user reads.
#include "core/ports/LogSink.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::test {
namespace {

TEST(LogSink, EveryLineGetsThePrefixOnceAtAnyLength) {
    const std::size_t fitting = LogSink::kInlineLineBytes - LogSink::kPrefix.size();
    const std::vector<std::string> messages = {
        "",
        "Input listener stopped.",
        std::string(fitting, 'a'),     // fills the stack buffer exactly
        std::string(fitting + 1, 'b'), // one byte past it
        std::string(70000, 'c'),       // a long path or a decoder's long complaint
    };
    CapturingLog log;
    for (const auto& message : messages) {
        log.write(message);
    }
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(lines[i], "[Purlo] " + messages[i]) << "message " << i;
    }
}

} // namespace
} // namespace kivo::test
