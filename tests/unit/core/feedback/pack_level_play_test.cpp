// Guards the level a selected pack plays at: its measured gain times the user's Level (dB,
// held to ±12 dB, a non-finite value taken as 0 dB), on its presses and releases alike, and
// nothing of it on the built-in profiles' sounds.
#include "FeedbackRig.h"
#include "core/feedback/InteractionController.h"
#include "core/quiet/QuietState.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace kivo {
namespace {

using Event = InteractionEvent;

struct LevelRig {
    test::FeedbackRig rig;
    Random random{7};
    TypingPackSelection selection;
    QuietState quiet{rig.player};
    std::atomic<bool> builtInLoaded{true};
    InteractionController controller{rig.player, rig.haptics,  rig.settings,  random,
                                     &selection, quiet.word(), &builtInLoaded};

    void selectPack(float gain) {
        auto keys = std::make_shared<PackKeyMap>();
        keys->press[KEY_A] = {"pack/a"};
        keys->release[KEY_A] = {"pack/a-up"};
        keys->gain = gain;
        selection.publish(keys);
    }
    // The levels of a press and release of A.
    std::vector<float> pressAndRelease(double levelDb) {
        rig.change([&](SoundSettings& s) {
            s.typingPackLevel = levelDb;
            s.keyReleaseSounds = KeyReleaseSounds::on;
        });
        rig.player.clear();
        rig.clock.advance(0.1);
        controller.handle(Event::keyDown(KEY_A, false));
        rig.clock.advance(0.1);
        controller.handle(Event::keyUp(KEY_A));
        std::vector<float> levels;
        for (const auto& play : rig.player.plays()) {
            levels.push_back(play.voicing.level);
        }
        return levels;
    }
};

TEST(PackLevelPlay, ThePacksGainTimesTheUsersLevelOnPressAndRelease) {
    LevelRig r;
    r.selectPack(0.5F);
    const struct {
        double levelDb;
        float expected;
    } cases[] = {
        {0.0, 0.5F},
        {6.0, 0.5F * 1.99526F},
        {-12.0, 0.5F * 0.251189F},
        {30.0, 0.5F * 3.98107F}, // a hand-edited value is held to +12 dB
        {std::numeric_limits<double>::quiet_NaN(), 0.5F},
    };
    for (const auto& c : cases) {
        const std::vector<float> levels = r.pressAndRelease(c.levelDb);
        ASSERT_EQ(levels.size(), 2U) << c.levelDb;
        EXPECT_NEAR(levels[0], c.expected, 1e-4) << c.levelDb;
        EXPECT_NEAR(levels[1], c.expected, 1e-4) << c.levelDb;
    }
}

TEST(PackLevelPlay, TheBuiltInProfilesIgnoreIt) {
    LevelRig r;
    const std::vector<float> levels = r.pressAndRelease(9.0);
    ASSERT_EQ(levels.size(), 2U); // the built-in press and its release
    EXPECT_EQ(levels[0], 1.0F);
    EXPECT_EQ(levels[1], 1.0F);
}

} // namespace
} // namespace kivo
