// Guards the recorder: a trace must not become a key log by default, lines must read back as
// the events recorded with ascending times, and an empty pad must not flood the file.

#include "core/input/TraceRecorder.h"
#include "core/trace/TraceReader.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <sstream>

namespace kivo {
namespace {

TEST(TraceRecorder, KeyCodesAreReducedToTheirSoundKindUnlessKeysAreIncluded) {
    const std::pair<KeyCode, KeyCode> cases[] = {
        {KEY_SPACE, KEY_SPACE},         {KEY_ENTER, KEY_ENTER}, {KEY_KPENTER, KEY_ENTER},
        {KEY_BACKSPACE, KEY_BACKSPACE}, {KEY_A, KEY_A},         {KEY_Q, KEY_A},
        {KEY_KATAKANAHIRAGANA, KEY_A},  {KEY_F24, KEY_A}};
    for (const auto& [code, reduced] : cases) {
        EXPECT_EQ(soundKindKeyCode(code), reduced) << code;
    }
    test::FakeClock clock;
    for (const bool include : {false, true}) {
        std::ostringstream out;
        TraceRecorder recorder(out, clock, include);
        recorder.record(InteractionEvent::keyDown(KEY_Q, true));
        recorder.record(InteractionEvent::keyUp(KEY_Q));
        // The current version: its version line, then evdev codes.
        EXPECT_EQ(out.str().substr(0, out.str().find('\n')), R"({"version":2})");
        std::istringstream in(out.str());
        const auto trace = readTrace(in);
        ASSERT_TRUE(trace) << trace.error();
        EXPECT_EQ(trace->version, TraceVersion::v2);
        ASSERT_EQ(trace->events.size(), 2U);
        EXPECT_EQ(trace->events[0].interaction.keyCode, include ? KEY_Q : KEY_A);
        EXPECT_TRUE(trace->events[0].interaction.isRepeat);
        // A release tells no more than its press.
        EXPECT_EQ(trace->events[1].interaction, InteractionEvent::keyUp(include ? KEY_Q : KEY_A));
        EXPECT_EQ(recorder.lineCount(), 2U); // events only
    }
}

TEST(TraceRecorder, LinesReadBackWithTimesSinceTheStart) {
    test::FakeClock clock;
    std::ostringstream out;
    TraceRecorder recorder(out, clock, false);
    clock.advance(0.25);
    ScrollEvent scroll;
    scroll.timestamp = clock.now();
    scroll.pixelDelta = -12.0;
    scroll.isContinuous = true;
    scroll.phase = scroll_phase::began;
    recorder.record(scroll);
    clock.advance(0.5);
    recorder.record(InteractionEvent::mouseDragged(3.5, -1.0));
    recorder.record(InteractionEvent::leftMouseDown(2));
    recorder.record(ContactFrame{0, false, 0.0F, 0.0F, 0.0}); // empty pad: skipped
    recorder.record(ContactFrame{3, true, 0.25F, 0.75F, 0.0});
    recorder.record(ContactFrame{0, false, 0.0F, 0.0F, 0.0}); // the lift: kept
    recorder.record(ContactFrame{0, false, 0.0F, 0.0F, 0.0});
    EXPECT_EQ(recorder.lineCount(), 5U);

    std::istringstream in(out.str());
    const auto read = readTrace(in);
    ASSERT_TRUE(read) << read.error();
    const std::vector<TraceEvent>& trace = read->events;
    ASSERT_EQ(trace.size(), 5U);
    EXPECT_DOUBLE_EQ(trace[0].t, 0.25);
    EXPECT_EQ(trace[0].kind, TraceEvent::Kind::scroll);
    EXPECT_DOUBLE_EQ(trace[0].scroll.pixelDelta, -12.0);
    EXPECT_EQ(trace[0].scroll.phase, scroll_phase::began);
    EXPECT_DOUBLE_EQ(trace[1].t, 0.75);
    EXPECT_EQ(trace[1].interaction, InteractionEvent::mouseDragged(3.5, -1.0));
    EXPECT_EQ(trace[2].interaction, InteractionEvent::leftMouseDown(2));
    EXPECT_EQ(trace[3].touch, (TraceEvent::Touch{3, 0.25F, 0.75F}));
    EXPECT_EQ(trace[4].touch.count, 0);
}

TEST(TraceRecorder, AFailedWriteIsReportedAndLaterEventsDropped) {
    test::FakeClock clock;
    std::ostringstream out;
    TraceRecorder recorder(out, clock, false);
    out.setstate(std::ios::badbit);
    recorder.record(InteractionEvent::rightMouseDown());
    recorder.record(InteractionEvent::rightMouseDown());
    EXPECT_FALSE(recorder.good());
    EXPECT_EQ(recorder.lineCount(), 0U);
}

} // namespace
} // namespace kivo
