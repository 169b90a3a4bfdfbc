// Guards the swipe feedback: the 0.12 s spacing of completed swipes (including swipes that
// produce no output), and which switches gate the swoosh, the pulse and its tick.
#include "FeedbackRig.h"
#include "core/feedback/GestureController.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::FeedbackRig;

struct GestureFixture : ::testing::Test {
    FeedbackRig rig;
    GestureController controller{rig.clock, rig.player, rig.haptics, rig.settings};

    std::size_t swooshes() const { return rig.playsIn(SoundCategory::gesture); }
    std::size_t ticks() const { return rig.playsIn(SoundCategory::hapticTick); }
};

TEST_F(GestureFixture, SwipeSpacing) {
    struct Case {
        double spacing;
        bool secondProducesFeedback;
    };
    // At a clock of 1000 s, 1000.12 - 1000 computes a hair above 0.12: still "exactly 0.12".
    const Case cases[] = {{0.1, false}, {0.12, false}, {0.13, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        FeedbackRig local;
        GestureController swipes(local.clock, local.player, local.haptics, local.settings);
        swipes.handle(GestureDirection::left);
        local.clock.set(1000.0 + c.spacing);
        swipes.handle(GestureDirection::right);
        const std::size_t perSwipe = 2; // swoosh and tick
        EXPECT_EQ(local.player.plays().size(), c.secondProducesFeedback ? 2 * perSwipe : perSwipe);
        EXPECT_EQ(local.pulses(), c.secondProducesFeedback ? 2U : 1U);
        EXPECT_EQ(swipes.lastFire(), c.secondProducesFeedback ? 1000.0 + c.spacing : 1000.0);
    }
}

TEST_F(GestureFixture, SwipeWithoutOutputStillBlocksTheNext) {
    rig.change([](SoundSettings& s) {
        s.masterEnabled = s.hapticsEnabled = s.gestureEnabled = s.gestureHaptics = false;
    });
    controller.handle(GestureDirection::up);
    EXPECT_EQ(controller.lastFire(), 1000.0);
    rig.change([](SoundSettings& s) {
        s.masterEnabled = s.hapticsEnabled = s.gestureEnabled = s.gestureHaptics = true;
    });
    rig.clock.advance(0.1);
    controller.handle(GestureDirection::up);
    EXPECT_TRUE(rig.player.calls().empty());
    EXPECT_EQ(rig.pulses(), 0U);
}

TEST_F(GestureFixture, SwipePlaysTheThemeSampleForItsDirection) {
    rig.change([](SoundSettings& s) {
        s.gestureTheme = GestureTheme::air;
        s.gestureVolume = 0.7;
        s.hapticTickSound = HapticTickSound::softBass;
        s.hapticTickVolume = 0.2;
    });
    controller.handle(GestureDirection::left);
    const auto plays = rig.player.plays();
    ASSERT_EQ(plays.size(), 2U);
    test::expectPlay(plays[0], "gesture_air_left", SoundCategory::gesture, 0.7F, 1.0F);
    test::expectPlay(plays[1], "__tick_soft_bass", SoundCategory::hapticTick, 0.2F, 1.0F);
    EXPECT_EQ(rig.pulses(), 1U);
}

TEST_F(GestureFixture, Switches) {
    struct Case {
        const char* what;
        bool master, gesture, hapticsMaster, gestureHaptics;
        std::size_t swooshes, ticks, pulses; // one swipe, then two progress ticks
    };
    const Case cases[] = {
        {"every switch on", true, true, true, true, 1, 3, 3},
        {"sound master off: pulses only", false, true, true, true, 0, 0, 3},
        {"swoosh off: pulses with ticks", true, false, true, true, 0, 3, 3},
        {"haptics master off: swoosh only", true, true, false, true, 1, 0, 0},
        {"gesture haptics off: swoosh only", true, true, true, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeedbackRig local;
        local.change([&](SoundSettings& s) {
            s.masterEnabled = c.master;
            s.gestureEnabled = c.gesture;
            s.hapticsEnabled = c.hapticsMaster;
            s.gestureHaptics = c.gestureHaptics;
        });
        GestureController swipes(local.clock, local.player, local.haptics, local.settings);
        swipes.handle(GestureDirection::down);
        local.clock.advance(0.05);
        swipes.progressTick();
        local.clock.advance(0.05);
        swipes.progressTick();
        EXPECT_EQ(local.playsIn(SoundCategory::gesture), c.swooshes);
        EXPECT_EQ(local.playsIn(SoundCategory::hapticTick), c.ticks);
        EXPECT_EQ(local.pulses(), c.pulses);
    }
}

TEST_F(GestureFixture, SwipeRightAfterAProgressTickLosesItsPulseAndTick) {
    controller.progressTick();
    rig.clock.advance(0.02);
    controller.handle(GestureDirection::right);
    EXPECT_EQ(swooshes(), 1U);
    EXPECT_EQ(rig.pulses(), 1U);
    EXPECT_EQ(ticks(), 1U); // the progress tick's only
}

TEST_F(GestureFixture, ProgressTicksHaveNoSpacingOfTheirOwn) {
    controller.handle(GestureDirection::left);
    for (int i = 0; i < 4; ++i) {
        rig.clock.advance(0.05); // beyond the pulse limit, inside the swipe spacing
        controller.progressTick();
    }
    EXPECT_EQ(swooshes(), 1U);
    EXPECT_EQ(rig.pulses(), 5U);
    EXPECT_EQ(ticks(), 5U);
    EXPECT_EQ(controller.lastFire(), 1000.0); // progress ticks do not move the swipe spacing
}

} // namespace
} // namespace kivo
