// Guards the trace reader against letting a broken line through (it would play half a trace or
// feed garbage to the controllers), against misreporting which line and why, and against
// reading a version-1 trace's key codes as anything but the keys they were recorded from.
#include "core/trace/TraceReader.h"
#include "core/trace/TraceWriter.h"
#include "support/kivo_test/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>

namespace kivo {
namespace {

std::string reasonFor(const std::string& line) {
    const auto parsed = parseTraceLine(line, TraceVersion::v2);
    return parsed ? std::string("<accepted>") : parsed.error();
}

struct RefusedLine {
    const char* line;
    const char* reason;
};

void PrintTo(const RefusedLine& c, std::ostream* out) {
    *out << c.line;
}

// One line of every kind, as the recorder writes them.
constexpr const char* kEveryKind =
    R"({"version":2}
{"t":0.000,"kind":"scroll","lineDelta":0,"pixelDelta":-12,"continuous":true,"phase":1,"momentumPhase":0}
{"t":0.100,"kind":"keyDown","keyCode":57,"repeat":true}
{"t":0.200,"kind":"specialKeyDown"}
{"t":0.300,"kind":"leftMouseDown","clickState":2}
{"t":0.310,"kind":"mouseDragged","dx":10,"dy":-2.5}
{"t":0.400,"kind":"leftMouseUp"}
{"t":0.500,"kind":"rightMouseDown"}
{"t":0.600,"kind":"otherMouseDown"}
{"t":0.650,"kind":"keyUp","keyCode":57}
{"t":0.700,"kind":"touch","count":3,"x":0.40,"y":0.50}
{"t":0.710,"kind":"touch","count":0}
)";

class RefusedLines : public testing::TestWithParam<RefusedLine> {};

TEST_P(RefusedLines, GiveTheirReason) {
    EXPECT_EQ(reasonFor(GetParam().line), GetParam().reason) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    TraceReader, RefusedLines,
    testing::Values(
        RefusedLine{R"({"t":0,"kind":"keyDown","keyCode":0,"repeat":false)",
                    "not JSON (syntax error at column 51)"},
        RefusedLine{"hello", "not JSON (syntax error at column 1)"},
        RefusedLine{R"({"t":0,"kind":"leftMouseUp"} x)", "not JSON (syntax error at column 30)"},
        RefusedLine{R"([0,"scroll"])", "not a JSON object"},
        RefusedLine{R"({"kind":"leftMouseUp"})", "missing field \"t\""},
        RefusedLine{R"({"t":"0","kind":"leftMouseUp"})", "field \"t\" must be a number"},
        RefusedLine{R"({"t":-0.5,"kind":"leftMouseUp"})", "field \"t\" must not be negative"},
        RefusedLine{R"({"t":0})", "missing field \"kind\""},
        RefusedLine{R"({"t":0,"kind":3})", "field \"kind\" must be a string"},
        RefusedLine{R"({"t":0,"kind":"swipe"})", "unknown kind \"swipe\""},
        RefusedLine{R"({"t":0,"kind":"KeyDown","keyCode":0,"repeat":false})",
                    "unknown kind \"KeyDown\""},
        RefusedLine{
            R"({"t":0,"kind":"scroll","lineDelta":0,"continuous":true,"phase":1,"momentumPhase":0})",
            "missing field \"pixelDelta\""},
        RefusedLine{
            R"({"t":0,"kind":"scroll","lineDelta":0,"pixelDelta":-12,"continuous":1,"phase":1,"momentumPhase":0})",
            "field \"continuous\" must be true or false"},
        RefusedLine{
            R"({"t":0,"kind":"scroll","lineDelta":0,"pixelDelta":-12,"continuous":true,"phase":1.5,"momentumPhase":0})",
            "field \"phase\" must be an integer"},
        RefusedLine{
            R"({"t":0,"kind":"scroll","lineDelta":0,"pixelDelta":-12,"continuous":true,"phase":1})",
            "missing field \"momentumPhase\""},
        RefusedLine{R"({"t":0,"kind":"keyDown","keyCode":"a","repeat":false})",
                    "field \"keyCode\" must be an integer"},
        RefusedLine{R"({"t":0,"kind":"keyDown","keyCode":18446744073709551615,"repeat":false})",
                    "field \"keyCode\" is out of range"},
        RefusedLine{R"({"t":0,"kind":"keyDown","keyCode":0})", "missing field \"repeat\""},
        RefusedLine{R"({"t":0,"kind":"keyUp"})", "missing field \"keyCode\""},
        RefusedLine{R"({"t":0,"kind":"keyUp","keyCode":768})",
                    "field \"keyCode\" must be an evdev key code from 0 to 767"},
        RefusedLine{R"({"t":0,"kind":"keyDown","keyCode":768,"repeat":false})",
                    "field \"keyCode\" must be an evdev key code from 0 to 767"},
        RefusedLine{R"({"t":0,"kind":"keyDown","keyCode":-1,"repeat":false})",
                    "field \"keyCode\" must be an evdev key code from 0 to 767"},
        RefusedLine{R"({"version":2})", "the version line must be the trace's first line"},
        RefusedLine{R"({"t":0,"kind":"leftMouseDown"})", "missing field \"clickState\""},
        RefusedLine{R"({"t":0,"kind":"mouseDragged","dx":10})", "missing field \"dy\""},
        RefusedLine{R"({"t":0,"kind":"mouseDragged","dx":null,"dy":0})",
                    "field \"dx\" must be a number"},
        RefusedLine{R"({"t":0,"kind":"mouseDragged","dx":1e999,"dy":0})",
                    "non-finite number (too large for a 64-bit float)"},
        RefusedLine{R"({"t":NaN,"kind":"leftMouseUp"})", "non-finite number (NaN or Infinity)"},
        RefusedLine{R"({"t":0,"kind":"mouseDragged","dx":-Infinity,"dy":0})",
                    "non-finite number (NaN or Infinity)"},
        RefusedLine{R"({"t":0,"kind":"touch","count":3,"x":0.5})", "missing field \"y\""},
        RefusedLine{R"({"t":0,"kind":"touch","count":1,"x":0.5,"y":7.7e89})",
                    "field \"y\" is out of range"},
        RefusedLine{R"({"t":0,"kind":"touch","count":0,"x":-3.5e38,"y":0})",
                    "field \"x\" is out of range"},
        RefusedLine{R"({"t":0,"kind":"touch","count":-1})",
                    "field \"count\" must be between 0 and 64"}),
    [](const testing::TestParamInfo<RefusedLine>& param) {
        return test::caseNameAt(param.index, param.param.reason, 31);
    });

TEST(TraceReader, ReadsEveryKindWithItsPayload) {
    std::istringstream in(kEveryKind);
    const auto result = readTrace(in);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->version, TraceVersion::v2);
    ASSERT_EQ(result->events.size(), 11U);
    const auto& e = result->events;
    EXPECT_EQ(e[0].kind, TraceEvent::Kind::scroll);
    EXPECT_EQ(e[0].scroll.pixelDelta, -12.0);
    EXPECT_TRUE(e[0].scroll.isContinuous);
    EXPECT_EQ(e[0].scroll.phase, 1);
    EXPECT_EQ(e[1].interaction, InteractionEvent::keyDown(57, true));
    EXPECT_EQ(e[1].t, 0.1);
    EXPECT_EQ(e[2].interaction, InteractionEvent::specialKeyDown());
    EXPECT_EQ(e[3].interaction, InteractionEvent::leftMouseDown(2));
    EXPECT_EQ(e[4].interaction, InteractionEvent::mouseDragged(10.0, -2.5));
    EXPECT_EQ(e[5].interaction, InteractionEvent::leftMouseUp());
    EXPECT_EQ(e[6].interaction, InteractionEvent::rightMouseDown());
    EXPECT_EQ(e[7].interaction, InteractionEvent::otherMouseDown());
    EXPECT_EQ(e[8].interaction, InteractionEvent::keyUp(57));
    EXPECT_EQ(e[9].touch, (TraceEvent::Touch{3, 0.40F, 0.50F}));
    EXPECT_EQ(e[10].touch, (TraceEvent::Touch{0, 0.0F, 0.0F}));
}

// A version-1 trace: macOS virtual key codes, as Kivo recorded before it spoke evdev codes.
TEST(TraceReader, ReadsVersionOneKeyCodesAsTheKeysTheyWereRecordedFrom) {
    const std::pair<std::int64_t, KeyCode> cases[] = {
        {49, 57},      // Space
        {36, 28},      // Return
        {76, 96},      // keypad Enter
        {51, 14},      // Delete (Backspace)
        {0, 30},       // A: where a reduced recording put every other key
        {12, 16},      // Q
        {0x7E, 103},   // Up
        {0x72, 110},   // Insert, which Help shared: the key a pack numbers
        {0x69, 99},    // Print, which F13 shared
        {0x38, 42},    // left Shift
        {0x3F, 0x1d0}, // Fn
        {0x48, 0},     // a volume key of the other keyboards: no particular key
        {-1, 0},       // nor negative codes
        {200, 0},      // nor ones past the table
    };
    for (const char* opening : {"", "{\"version\":1}\n"}) {
        SCOPED_TRACE(opening);
        std::string text = opening;
        for (const auto& [mac, evdev] : cases) {
            text += R"({"t":0,"kind":"keyDown","repeat":false,"keyCode":)" + std::to_string(mac) +
                    "}\n";
        }
        std::istringstream in(text);
        const auto result = readTrace(in);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->version, TraceVersion::v1);
        ASSERT_EQ(result->events.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(result->events[i].interaction.keyCode, cases[i].second) << cases[i].first;
        }
    }
}

TEST(TraceReader, RefusesAnUnknownVersionAndAVersionLineAfterTheFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"version\":3}\n", "unknown trace version 3 (this Kivo reads versions 1 and 2)"},
        {"{\"version\":0}\n", "unknown trace version 0 (this Kivo reads versions 1 and 2)"},
        {"{\"version\":\"2\"}\n", "field \"version\" must be an integer"},
        {"{\"version\":2}\n{\"version\":2}\n", "the version line must be the trace's first line"},
        {"{\"t\":0,\"kind\":\"leftMouseUp\"}\n{\"version\":2}\n",
         "the version line must be the trace's first line"},
    };
    for (const auto& [text, reason] : cases) {
        std::istringstream in(text);
        const auto result = readTrace(in);
        ASSERT_FALSE(result) << text;
        // "LINE: reason": the refused line is the first or the second.
        EXPECT_EQ(result.error().substr(result.error().find(": ") + 2), reason);
    }
    // Blank lines may come before the version line.
    std::istringstream in("\n{\"version\":2}\n{\"t\":0,\"kind\":\"leftMouseUp\"}\n");
    EXPECT_EQ(readTrace(in).value().events.size(), 1U);
}

TEST(TraceReader, NamesTheLineThatGoesBackInTimeAndKeepsNoEvents) {
    // Blank lines count for the line number but are not events; equal times are allowed.
    std::istringstream in("{\"t\":0.5,\"kind\":\"leftMouseUp\"}\n"
                          "\n"
                          "{\"t\":0.5,\"kind\":\"rightMouseDown\"}\r\n"
                          "{\"t\":0.25,\"kind\":\"rightMouseDown\"}\n");
    const auto result = readTrace(in);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "4: time goes backwards (t 0.25 after 0.5)");
}

TEST(TraceReader, StopsAtTheFirstBadLineWhateverFollows) {
    std::istringstream in("{\"t\":0,\"kind\":\"leftMouseUp\"}\n"
                          "{\"t\":1,\"kind\":\"hover\"}\n"
                          "not json at all\n");
    const auto result = readTrace(in);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "2: unknown kind \"hover\"");
}

TEST(TraceReader, AnEmptyTraceHasNoEventsAndNoError) {
    std::istringstream in("\n  \n");
    const auto result = readTrace(in);
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(result->events.empty());
}

// A stream of one repeated character, `length` of them, then a newline (when `newline`) and
// the end; served in chunks, and it counts what the reader took from it.
class EndlessLine : public std::streambuf {
public:
    EndlessLine(std::size_t length, bool newline) : left_(length), newline_(newline) {}
    std::size_t taken() const { return served_ - static_cast<std::size_t>(egptr() - gptr()); }

protected:
    int_type underflow() override {
        std::size_t n = 0;
        if (left_ > 0) {
            n = std::min(left_, sizeof chunk_);
            std::fill_n(chunk_, n, 'x');
            left_ -= n;
        } else if (newline_) {
            chunk_[0] = '\n';
            n = 1;
            newline_ = false;
        } else {
            return traits_type::eof();
        }
        served_ += n;
        setg(chunk_, chunk_, chunk_ + n);
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    std::size_t left_;
    bool newline_;
    std::size_t served_ = 0;
    char chunk_[4096] = {};
};

TEST(TraceReader, RefusesALineLongerThanTheLimitWithoutReadingTheRestOfIt) {
    // 100 MB without a newline: the reader must give up at the limit, not buffer it all.
    EndlessLine stream(100'000'000, false);
    std::istream in(&stream);
    const auto result = readTrace(in);
    ASSERT_FALSE(result);
    EXPECT_FALSE(in.bad()) << "a malformed trace, not an unreadable one";
    EXPECT_EQ(result.error(), "1: line longer than 65536 bytes (no trace line comes near that)");
    EXPECT_LE(stream.taken(), kMaxTraceLineBytes + 1);
}

TEST(TraceReader, ALineOfExactlyTheLimitIsReadAsALine) {
    // At the limit the line is read whole and judged on its content (here: not JSON).
    EndlessLine stream(kMaxTraceLineBytes, true);
    std::istream in(&stream);
    const auto result = readTrace(in);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "1: not JSON (syntax error at column 1)");
}

// A stream whose reads fail after its first line, as a file on a failing disk does.
class FailingStream : public std::streambuf {
protected:
    int_type underflow() override {
        if (served_) {
            throw std::ios_base::failure("read failed");
        }
        served_ = true;
        setg(line_, line_, line_ + sizeof line_ - 1);
        return traits_type::to_int_type(line_[0]);
    }

private:
    char line_[30] = "{\"t\":0,\"kind\":\"leftMouseUp\"}\n";
    bool served_ = false;
};

TEST(TraceReader, AReadErrorIsReportedAsUnreadableNotMalformed) {
    FailingStream stream;
    std::istream in(&stream);
    const auto result = readTrace(in);
    ASSERT_FALSE(result);
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(result.error(), "read error at line 2");
}

TEST(TraceEventKinds, EveryKindNameReadsBackAndEveryInteractionHasItsKind) {
    for (int i = 0; i <= static_cast<int>(TraceEvent::Kind::touch); ++i) {
        const auto kind = static_cast<TraceEvent::Kind>(i);
        EXPECT_EQ(traceKindNamed(toString(kind)), kind) << toString(kind);
    }
    EXPECT_EQ(traceKindNamed("Scroll"), std::nullopt);
    for (int i = 0; i <= static_cast<int>(InteractionEvent::Kind::keyUp); ++i) {
        const auto kind = static_cast<InteractionEvent::Kind>(i);
        EXPECT_EQ(toString(traceKindOf(kind)), std::string_view(toString(kind)));
    }
}

TEST(TraceWriter, EveryKindReadsBackToTheSameEvent) {
    std::istringstream in(kEveryKind);
    const auto original = readTrace(in);
    ASSERT_TRUE(original) << original.error();
    std::string written = formatTraceVersionLine() + "\n";
    for (const auto& event : original->events) {
        written += formatTraceLine(event) + "\n";
    }
    EXPECT_NE(written.find(R"({"t":0.7,"kind":"touch","count":3,"x":0.4,"y":0.5})"),
              std::string::npos)
        << written;
    std::istringstream again(written);
    const auto reread = readTrace(again);
    ASSERT_TRUE(reread) << reread.error();
    ASSERT_EQ(reread->events.size(), original->events.size());
    for (std::size_t i = 0; i < original->events.size(); ++i) {
        const auto& a = original->events[i];
        const auto& b = reread->events[i];
        EXPECT_EQ(a.t, b.t) << i;
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.interaction, b.interaction) << i;
        EXPECT_EQ(a.touch, b.touch) << i;
        EXPECT_EQ(a.scroll.pixelDelta, b.scroll.pixelDelta) << i;
        EXPECT_EQ(a.scroll.lineDelta, b.scroll.lineDelta) << i;
        EXPECT_EQ(a.scroll.isContinuous, b.scroll.isContinuous) << i;
        EXPECT_EQ(a.scroll.momentumPhase, b.scroll.momentumPhase) << i;
    }
}

} // namespace
} // namespace kivo
