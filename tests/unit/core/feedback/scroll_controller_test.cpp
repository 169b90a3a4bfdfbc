// Guards the scroll pipeline's decisions: which switches gate the voice and the pulse, and when
// the detent engine is reset.
#include "FeedbackRig.h"
#include "core/feedback/ScrollController.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::FeedbackRig;

// 400 points in one event: always a detent (gain 0.5) unless the 0.033 s interval blocks.
ScrollEvent fling(double t) {
    return {t, 0.0, 400.0, true, scroll_phase::changed, 0};
}

struct ScrollControllerTest : ::testing::Test {
    FeedbackRig rig;
    ScrollController controller{DetentEngine{}, rig.player, rig.haptics, rig.settings};

    void scrollAt(double t) {
        rig.clock.set(t);
        controller.handle(fling(t));
    }
};

TEST_F(ScrollControllerTest, SwitchMatrix) {
    struct Case {
        bool master, scroll, hapticsMaster, scrollHaptics;
        bool sound, pulse;
    };
    const Case cases[] = {
        {true, true, true, true, true, true},     {false, true, true, true, false, true},
        {true, false, true, true, false, true},   {true, true, false, true, true, false},
        {true, true, true, false, true, false},   {false, false, false, false, false, false},
        {false, true, false, true, false, false}, {true, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.master << c.scroll << c.hapticsMaster << c.scrollHaptics);
        FeedbackRig local;
        local.change([&](SoundSettings& s) {
            s.masterEnabled = c.master;
            s.scrollEnabled = c.scroll;
            s.hapticsEnabled = c.hapticsMaster;
            s.scrollHaptics = c.scrollHaptics;
        });
        ScrollController localController(DetentEngine{}, local.player, local.haptics,
                                         local.settings);
        localController.handle(fling(1000.0));
        EXPECT_EQ(local.player.plays().size(), c.sound ? 1U : 0U);
        EXPECT_EQ(local.pulses(), c.pulse ? 1U : 0U);
        // With either output on, the engine counts; with both off it is reset on every event.
        EXPECT_EQ(localController.detent().lastEventTime(), c.sound || c.pulse ? 1000.0 : 0.0);
    }
}

TEST_F(ScrollControllerTest, PlaysTheVoiceAtScrollVolumeWithTheDetentGain) {
    rig.change([](SoundSettings& s) {
        s.voice = Voice::tok;
        s.scrollVolume = 0.8;
        s.hapticPattern = HapticPattern::levelChange;
    });
    scrollAt(1000.0);
    const auto plays = rig.player.plays();
    ASSERT_EQ(plays.size(), 1U);
    test::expectPlay(plays[0], "Tok", SoundCategory::scroll, 0.8F, 0.5F);
    EXPECT_EQ(rig.performer.performed(), std::vector{HapticPattern::levelChange});
}

TEST_F(ScrollControllerTest, NoDetentNoOutput) {
    rig.clock.set(1000.0);
    controller.handle({1000.0, 0.0, 5.0, true, scroll_phase::began, 0});
    EXPECT_TRUE(rig.player.calls().empty());
    EXPECT_EQ(rig.pulses(), 0U);
    EXPECT_EQ(controller.detent().accumulated(), 5.0);
}

TEST_F(ScrollControllerTest, EverySwitchOffResetsTheEngineAndRestartsFresh) {
    controller.handle({1000.0, 0.0, 10.0, true, scroll_phase::changed, 0});
    ASSERT_EQ(controller.detent().accumulated(), 10.0);

    rig.change([](SoundSettings& s) { s.scrollEnabled = s.scrollHaptics = false; });
    controller.handle({1000.1, 0.0, 10.0, true, scroll_phase::changed, 0});
    EXPECT_EQ(controller.detent().accumulated(), 0.0);
    EXPECT_EQ(controller.detent().lastEventTime(), 0.0);
    EXPECT_TRUE(rig.player.calls().empty());

    // Back on after a long pause: timed as if one frame after its predecessor (3 * 60 pt/s).
    rig.change([](SoundSettings& s) { s.scrollEnabled = true; });
    controller.handle({1050.0, 0.0, 3.0, true, scroll_phase::changed, 0});
    EXPECT_DOUBLE_EQ(controller.detent().velocity(), 180.0);
    EXPECT_EQ(controller.detent().accumulated(), 3.0);
}

TEST_F(ScrollControllerTest, AtTheMaximumDetentRateEverySecondDetentPulses) {
    int detents = 0;
    for (int i = 0; i < 10; ++i) {
        scrollAt(1000.0 + 0.033 * i);
        detents = static_cast<int>(rig.player.plays().size());
        EXPECT_EQ(detents, i + 1) << "every detent sounds";
    }
    // 0.033 s apart: a pulse, then one dropped (0.033 < 0.045), then one at 0.066, ...
    EXPECT_EQ(rig.pulses(), 5U);
}

TEST_F(ScrollControllerTest, DetentAndKeyPressShareOneRateLimit) {
    scrollAt(1000.0);
    rig.clock.set(1000.02);
    EXPECT_FALSE(rig.haptics.fire(HapticPattern::generic)); // the key press's pulse
    EXPECT_EQ(rig.pulses(), 1U);
}

} // namespace
} // namespace kivo
