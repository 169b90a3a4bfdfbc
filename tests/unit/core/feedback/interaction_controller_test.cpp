// Guards the key, click and drag feedback: which presses sound and pulse, the drag state
// machine and its 40-point pulse spacing, and the tick that must follow only accepted pulses.
#include "FeedbackRig.h"
#include "core/feedback/InteractionController.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kivo {
namespace {

using test::FeedbackRig;
using Event = InteractionEvent;

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

struct InteractionFixture : ::testing::Test {
    FeedbackRig rig;
    Random random{42};
    InteractionController controller{rig.player, rig.haptics, rig.settings, random};

    // Each event 0.05 s after the previous one, so the pulse limit never drops a pulse unless
    // a test means it to.
    void send(const Event& event, double spacing = 0.05) {
        rig.clock.advance(spacing);
        controller.handle(event);
    }

    std::size_t count(std::string_view name) const {
        const auto names = rig.callNames();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }
};

TEST_F(InteractionFixture, HundredPointDragWithEverySwitchOn) {
    send(Event::leftMouseDown(1));
    auto names = rig.callNames();
    ASSERT_EQ(names.size(), 2U);
    EXPECT_EQ(names[0], "stop");
    EXPECT_TRUE(names[1] == "mclick_standard_1" || names[1] == "mclick_standard_2") << names[1];
    EXPECT_EQ(rig.pulses(), 1U);
    rig.player.clear();

    send(Event::mouseDragged(6.0, 8.0));
    EXPECT_EQ(rig.callNames(),
              (std::vector<std::string>{"start:drag_loop", "drag_start", "__tick_metallic"}));
    EXPECT_EQ(controller.dragState(), DragState::dragging);
    EXPECT_EQ(controller.dragTravel(), 0.0); // the first event's movement is not counted
    EXPECT_EQ(rig.pulses(), 2U);
    rig.player.clear();

    std::vector<int> pulsedAt;
    for (int i = 1; i <= 9; ++i) {
        const std::size_t before = rig.pulses();
        send(Event::mouseDragged(6.0, 8.0));
        if (rig.pulses() > before) {
            pulsedAt.push_back(i);
        }
    }
    EXPECT_EQ(pulsedAt, (std::vector{4, 8}));
    EXPECT_EQ(rig.callNames(), (std::vector<std::string>{"__tick_metallic", "__tick_metallic"}));
    EXPECT_DOUBLE_EQ(controller.dragTravel(), 10.0);
    rig.player.clear();

    send(Event::leftMouseUp());
    EXPECT_EQ(rig.callNames(), (std::vector<std::string>{"stop", "drag_drop", "__tick_metallic"}));
    EXPECT_EQ(rig.pulses(), 5U);
    EXPECT_EQ(controller.dragState(), DragState::idle);
    EXPECT_EQ(controller.dragTravel(), 0.0);

    const auto plays = rig.player.plays();
    ASSERT_EQ(plays.size(), 2U);
    test::expectPlay(plays[0], "drag_drop", SoundCategory::drag, 0.3F, 1.0F);
    test::expectPlay(plays[1], "__tick_metallic", SoundCategory::hapticTick, 0.35F, 1.0F);
}

TEST_F(InteractionFixture, DragLoopStartsAtDragVolume) {
    rig.change([](SoundSettings& s) { s.dragVolume = 0.55; });
    send(Event::mouseDragged(1.0, 0.0));
    const auto calls = rig.player.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].op, test::RecordingSoundPlayer::Call::Op::startDragLoop);
    EXPECT_EQ(calls[0].volume, 0.55F);
}

TEST_F(InteractionFixture, TravelBeyondFortyPointsIsDiscarded) {
    send(Event::mouseDragged(0.0, 0.0));
    const std::size_t before = rig.pulses();
    send(Event::mouseDragged(27.0, 36.0)); // 45 points
    EXPECT_EQ(rig.pulses(), before + 1);
    EXPECT_EQ(controller.dragTravel(), 0.0);
}

TEST_F(InteractionFixture, DragSwitchCombinations) {
    struct Case {
        const char* what;
        bool master, drag, hapticsMaster;
        std::size_t dragSounds, ticks, pulses; // over press, 100 points, release
    };
    const Case cases[] = {
        {"drag sounds off: pulses with ticks only", true, false, true, 0, 4, 5},
        {"sound master off: pulses without ticks", false, true, true, 0, 0, 5},
        {"haptics master off: sounds, no pulse, no tick", true, true, false, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeedbackRig local;
        local.change([&](SoundSettings& s) {
            s.masterEnabled = c.master;
            s.dragEnabled = c.drag;
            s.hapticsEnabled = c.hapticsMaster;
        });
        Random localRandom(7);
        InteractionController drag(local.player, local.haptics, local.settings, localRandom);
        std::vector<Event> events{Event::leftMouseDown(1)};
        events.insert(events.end(), 10, Event::mouseDragged(10.0, 0.0));
        events.push_back(Event::leftMouseUp());
        for (const Event& e : events) {
            local.clock.advance(0.05);
            drag.handle(e);
        }
        const auto names = local.callNames();
        const auto n = [&](std::string_view name) {
            return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
        };
        EXPECT_EQ(n("start:drag_loop") + n("drag_start") + n("drag_drop"), c.dragSounds);
        EXPECT_EQ(n("__tick_metallic"), c.ticks);
        EXPECT_EQ(local.pulses(), c.pulses);
        EXPECT_EQ(n("stop"), 2U); // press and release stop the ambience whatever the settings
    }
}

TEST_F(InteractionFixture, TickOnlyForAnAcceptedPulse) {
    send(Event::mouseDragged(1.0, 0.0));
    ASSERT_EQ(rig.pulses(), 1U);
    send(Event::mouseDragged(40.0, 0.0), 0.01); // inside 0.045 s: the pulse is dropped
    EXPECT_EQ(rig.pulses(), 1U);
    EXPECT_EQ(count("__tick_metallic"), 1U);
    EXPECT_EQ(controller.dragTravel(), 0.0); // the step is used up all the same
}

TEST_F(InteractionFixture, ReleaseWithoutDragOnlyStopsTheAmbience) {
    send(Event::leftMouseUp());
    EXPECT_EQ(rig.callNames(), std::vector<std::string>{"stop"});
    EXPECT_EQ(rig.pulses(), 0U);
}

TEST_F(InteractionFixture, PressDuringDragEndsItWithoutDrop) {
    send(Event::mouseDragged(1.0, 0.0));
    send(Event::mouseDragged(30.0, 0.0));
    rig.player.clear();
    send(Event::leftMouseDown(1));
    EXPECT_EQ(controller.dragState(), DragState::idle);
    EXPECT_EQ(controller.dragTravel(), 0.0);
    EXPECT_EQ(count("drag_drop"), 0U);
    EXPECT_EQ(rig.callNames().front(), "stop");
    // The next drag event starts a new drag.
    send(Event::mouseDragged(1.0, 0.0));
    EXPECT_EQ(count("drag_start"), 1U);
}

TEST_F(InteractionFixture, RightAndOtherPressesLeaveTheDragRunning) {
    send(Event::mouseDragged(1.0, 0.0));
    send(Event::mouseDragged(30.0, 0.0));
    send(Event::rightMouseDown());
    send(Event::otherMouseDown());
    send(Event::keyDown(KEY_A, false));
    send(Event::specialKeyDown());
    EXPECT_EQ(controller.dragState(), DragState::dragging);
    EXPECT_EQ(controller.dragTravel(), 30.0);
    EXPECT_EQ(count("mright_standard"), 1U);
    EXPECT_EQ(count("mclick_standard_1") + count("mclick_standard_2"), 1U);
    const std::size_t before = rig.pulses();
    send(Event::mouseDragged(10.0, 0.0)); // reaches 40 in the same drag
    EXPECT_EQ(rig.pulses(), before + 1);
    send(Event::leftMouseUp());
    EXPECT_EQ(count("drag_drop"), 1U);
}

TEST_F(InteractionFixture, SilentStartKeepsSilentButDropFollowsTheNewSetting) {
    rig.change([](SoundSettings& s) { s.dragEnabled = false; });
    send(Event::mouseDragged(1.0, 0.0));
    rig.change([](SoundSettings& s) { s.dragEnabled = true; });
    send(Event::mouseDragged(10.0, 0.0));
    send(Event::leftMouseUp());
    EXPECT_EQ(count("start:drag_loop"), 0U);
    EXPECT_EQ(count("drag_start"), 0U);
    EXPECT_EQ(count("drag_drop"), 1U);
}

TEST_F(InteractionFixture, KeyRepeat) {
    struct Case {
        bool typingRepeat;
        bool typingHaptics;
        std::size_t sounds;
        std::size_t pulses;
    };
    // A press followed by two auto-repeats, 0.1 s apart.
    const Case cases[] = {
        {true, true, 3, 1}, {false, true, 1, 1}, {true, false, 3, 0}, {false, false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typingRepeat << c.typingHaptics);
        FeedbackRig local;
        local.change([&](SoundSettings& s) {
            s.typingRepeat = c.typingRepeat;
            s.typingHaptics = c.typingHaptics;
        });
        Random localRandom(3);
        InteractionController keys(local.player, local.haptics, local.settings, localRandom);
        for (bool repeat : {false, true, true}) {
            local.clock.advance(0.1);
            keys.handle(Event::keyDown(KEY_H, repeat));
        }
        EXPECT_EQ(local.player.plays().size(), c.sounds);
        EXPECT_EQ(local.pulses(), c.pulses);
    }
}

TEST_F(InteractionFixture, KeyCodesChooseTheirSampleKind) {
    struct Case {
        Event event;
        std::string_view prefix;
    };
    const Case cases[] = {
        {Event::keyDown(KEY_SPACE, false), "space_modern_"},
        {Event::keyDown(KEY_ENTER, false), "enter_modern_"},
        {Event::keyDown(KEY_KPENTER, false), "enter_modern_"},
        {Event::keyDown(KEY_BACKSPACE, false), "back_modern_"},
        {Event::keyDown(KEY_A, false), "key_modern_"},
        {Event::keyDown(KEY_KATAKANAHIRAGANA, false), "key_modern_"},
        {Event::keyDown(KEY_RESERVED, false), "key_modern_"},
        {Event::specialKeyDown(), "key_modern_"},
    };
    for (const Case& c : cases) {
        rig.player.clear();
        send(c.event);
        const auto plays = rig.player.plays();
        ASSERT_EQ(plays.size(), 1U);
        EXPECT_TRUE(startsWith(plays[0].name, c.prefix)) << plays[0].name;
        EXPECT_EQ(plays[0].category, SoundCategory::typing);
        EXPECT_EQ(plays[0].volume, 0.6F);
    }
}

TEST_F(InteractionFixture, KeyGainIsDrawnAfreshWithinRange) {
    rig.change([](SoundSettings& s) { s.typingProfile = TypingProfile::minimal; });
    std::vector<float> gains;
    for (int i = 0; i < 200; ++i) {
        send(Event::keyDown(KEY_A, false));
    }
    for (const auto& play : rig.player.plays()) {
        EXPECT_TRUE(startsWith(play.name, "key_minimal_")) << play.name;
        gains.push_back(play.gain);
    }
    ASSERT_EQ(gains.size(), 200U);
    const auto [lo, hi] = std::minmax_element(gains.begin(), gains.end());
    EXPECT_GE(*lo, 0.85F);
    EXPECT_LE(*hi, 1.0F);
    EXPECT_LT(*lo, 0.87F); // spread over the range, not a constant
    EXPECT_GT(*hi, 0.98F);
}

TEST_F(InteractionFixture, SpecialKeysIgnoreTypingRepeatAndPulse) {
    rig.change([](SoundSettings& s) { s.typingRepeat = false; });
    send(Event::specialKeyDown());
    EXPECT_EQ(rig.player.plays().size(), 1U);
    EXPECT_EQ(rig.pulses(), 1U);
}

TEST_F(InteractionFixture, MultiClickPlaysDoubleOnlyForTheSecondPress) {
    rig.change([](SoundSettings& s) { s.mouseTheme = MouseTheme::crisp; });
    for (int clickState : {1, 2, 3}) {
        send(Event::leftMouseDown(clickState));
        send(Event::leftMouseUp());
    }
    const auto plays = rig.player.plays();
    ASSERT_EQ(plays.size(), 3U); // releases are silent
    EXPECT_TRUE(startsWith(plays[0].name, "mclick_crisp_"));
    test::expectPlay(plays[1], "mdouble_crisp", SoundCategory::mouse, 0.4F, 1.0F);
    EXPECT_TRUE(startsWith(plays[2].name, "mclick_crisp_"));
    EXPECT_EQ(rig.pulses(), 3U);
}

TEST_F(InteractionFixture, MouseSwitches) {
    struct Case {
        bool master, mouse, hapticsMaster, mouseHaptics;
        std::size_t sounds, pulses; // over a left, a right and an other press
    };
    const Case cases[] = {{true, true, true, true, 3, 3},
                          {false, true, true, true, 0, 3},
                          {true, false, true, true, 0, 3},
                          {true, true, false, true, 3, 0},
                          {true, true, true, false, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.master << c.mouse << c.hapticsMaster << c.mouseHaptics);
        FeedbackRig local;
        local.change([&](SoundSettings& s) {
            s.masterEnabled = c.master;
            s.mouseEnabled = c.mouse;
            s.hapticsEnabled = c.hapticsMaster;
            s.mouseHaptics = c.mouseHaptics;
        });
        Random localRandom(5);
        InteractionController mouse(local.player, local.haptics, local.settings, localRandom);
        for (const Event& e :
             {Event::leftMouseDown(1), Event::rightMouseDown(), Event::otherMouseDown()}) {
            local.clock.advance(0.05);
            mouse.handle(e);
        }
        EXPECT_EQ(local.player.plays().size(), c.sounds);
        EXPECT_EQ(local.pulses(), c.pulses);
    }
}

TEST(DragStateNames, EachStateHasItsName) {
    EXPECT_STREQ(toString(DragState::idle), "idle");
    EXPECT_STREQ(toString(DragState::dragging), "dragging");
}

} // namespace
} // namespace kivo
