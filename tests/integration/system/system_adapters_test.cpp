// Guards the system adapters: the clock must be the monotonic clock in seconds (not wall time,
// not milliseconds), and each log line must reach the echo stream whole, even from racing
// threads.
#include "platform/linux/system/MonotonicClock.h"
#include "platform/linux/system/SyslogLogSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST(MonotonicClock, ReadsTheMonotonicClockInSeconds) {
    MonotonicClock clock;
    const double before = steadySeconds();
    const double now = clock.now();
    const double later = clock.now();
    const double after = steadySeconds();
    EXPECT_LE(before, now);
    EXPECT_LE(now, later);
    EXPECT_LE(later, after);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::vector<std::string> linesOf(std::FILE* f) {
    std::rewind(f);
    std::vector<std::string> lines;
    std::string line;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    EXPECT_TRUE(line.empty()) << "unterminated last line: " << line;
    return lines;
}

std::string messageText(int thread, int index) {
    return "test line " + std::to_string(thread) + "/" + std::to_string(index) +
           " — with some length to it";
}

TEST(SyslogLogSink, EchoesEachLineWholeWithANewline) {
    std::unique_ptr<std::FILE, FileCloser> echo(std::tmpfile());
    ASSERT_NE(echo, nullptr);
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    {
        SyslogLogSink sink(echo.get(), "kivo-test");
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&sink, t] {
                for (int i = 0; i < kLines; ++i) {
                    sink.write(messageText(t, i));
                }
            });
        }
        for (auto& w : writers) {
            w.join();
        }
    }
    const auto lines = linesOf(echo.get());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            expected.insert("[Purlo] " + messageText(t, i));
        }
    }
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
}

} // namespace
} // namespace kivo
