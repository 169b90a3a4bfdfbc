// Guards what a key's release plays: a pack's release takes (the key's, else the default's,
// never a press sound or the built-in profile), the release of the very take a built-in press
// played, and only when keyReleaseSounds allows it — and never anything for a key whose press
// was silent (typing off, quiet), whatever changed before the release.
#include "FeedbackRig.h"
#include "core/audio/library/SoundNames.h"
#include "core/feedback/InteractionController.h"
#include "core/quiet/QuietState.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kivo {
namespace {

using test::FeedbackRig;
using Event = InteractionEvent;

enum class Pack {
    none,        // the built-in profile plays
    keyRelease,  // A has a release take of its own, the default has one too
    defaultOnly, // only the default has a release take
    noReleases,  // presses only
};

std::shared_ptr<PackKeyMap> keyMap(Pack pack) {
    auto keys = std::make_shared<PackKeyMap>();
    keys->press[KEY_A] = {"pack/a"};
    keys->defaultPress = {"pack/default"};
    if (pack == Pack::keyRelease) {
        keys->release[KEY_A] = {"pack/a-up"};
    }
    if (pack == Pack::keyRelease || pack == Pack::defaultOnly) {
        keys->defaultRelease = {"pack/default-up"};
    }
    return keys;
}

struct KeyReleaseRig {
    FeedbackRig rig;
    Random random{5};
    TypingPackSelection selection;
    QuietState quiet{rig.player};
    std::atomic<bool> builtInLoaded{true};
    InteractionController controller{rig.player, rig.haptics,  rig.settings,  random,
                                     &selection, quiet.word(), &builtInLoaded};

    explicit KeyReleaseRig(Pack pack, KeyReleaseSounds releases) {
        if (pack != Pack::none) {
            selection.publish(keyMap(pack));
        }
        rig.change([&](SoundSettings& s) { s.keyReleaseSounds = releases; });
    }
    void send(const Event& event) {
        rig.clock.advance(0.1);
        controller.handle(event);
    }
    std::vector<std::string> playNames() const {
        std::vector<std::string> names;
        for (const auto& play : rig.player.plays()) {
            names.push_back(play.name);
        }
        return names;
    }
    // The names played for one press and release of `code`: press first, then the release's.
    std::vector<std::string> pressAndRelease(KeyCode code) {
        rig.player.clear();
        send(Event::keyDown(code, false));
        send(Event::keyUp(code));
        return playNames();
    }
};

struct ReleaseCase {
    const char* what;
    Pack pack;
    KeyReleaseSounds releases;
    bool builtInLoaded;
    KeyCode key;
    const char* release; // what the release plays; "" nothing; "=" the pressed take's release
};

class Releases : public testing::TestWithParam<ReleaseCase> {};

TEST_P(Releases, Play) {
    const ReleaseCase& c = GetParam();
    KeyReleaseRig r(c.pack, c.releases);
    r.builtInLoaded = c.builtInLoaded;
    const std::vector<std::string> names = r.pressAndRelease(c.key);
    ASSERT_FALSE(names.empty());
    const std::string press = names.front();
    std::vector<std::string> expected = {press};
    if (std::string_view(c.release) == "=") {
        expected.push_back(press + "_release"); // the same key coming back up
    } else if (c.release[0] != '\0') {
        expected.emplace_back(c.release);
    }
    EXPECT_EQ(names, expected);
    // Every release plays in the typing category at the typing volume, where its key sits, and
    // never pulses (the press did).
    const auto plays = r.rig.player.plays();
    for (const auto& play : plays) {
        EXPECT_EQ(play.category, SoundCategory::typing);
        EXPECT_EQ(play.volume, static_cast<float>(r.rig.settings.read().typingVolume));
        EXPECT_EQ(play.placement, plays.front().placement);
    }
    EXPECT_EQ(r.rig.pulses(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    KeyRelease, Releases,
    testing::Values(
        ReleaseCase{"builtInAutomaticIsSilent", Pack::none, KeyReleaseSounds::automatic, true,
                    KEY_A, ""},
        ReleaseCase{"builtInOnPlaysThePressedTakesRelease", Pack::none, KeyReleaseSounds::on, true,
                    KEY_A, "="},
        ReleaseCase{"builtInSpaceToo", Pack::none, KeyReleaseSounds::on, true, KEY_SPACE, "="},
        ReleaseCase{"builtInNotLoadedYetIsSilent", Pack::none, KeyReleaseSounds::on, false, KEY_A,
                    ""},
        ReleaseCase{"builtInOff", Pack::none, KeyReleaseSounds::off, true, KEY_A, ""},
        ReleaseCase{"packAutomaticPlaysTheKeysRelease", Pack::keyRelease,
                    KeyReleaseSounds::automatic, true, KEY_A, "pack/a-up"},
        ReleaseCase{"packOnPlaysTheKeysRelease", Pack::keyRelease, KeyReleaseSounds::on, true,
                    KEY_A, "pack/a-up"},
        ReleaseCase{"packOff", Pack::keyRelease, KeyReleaseSounds::off, true, KEY_A, ""},
        ReleaseCase{"packKeyWithoutOwnPlaysTheDefaults", Pack::keyRelease,
                    KeyReleaseSounds::automatic, true, KEY_S, "pack/default-up"},
        ReleaseCase{"packDefaultOnly", Pack::defaultOnly, KeyReleaseSounds::automatic, true, KEY_A,
                    "pack/default-up"},
        ReleaseCase{"packWithoutReleasesNeverFallsBackToTheProfile", Pack::noReleases,
                    KeyReleaseSounds::on, true, KEY_A, ""}),
    [](const testing::TestParamInfo<ReleaseCase>& param) { return std::string(param.param.what); });

TEST(KeyRelease, BuiltInReleasesMatchTheirTakeInBothProfiles) {
    for (TypingProfile profile : allCases<TypingProfile>()) {
        KeyReleaseRig r(Pack::none, KeyReleaseSounds::on);
        r.rig.change([&](SoundSettings& s) { s.typingProfile = profile; });
        for (int i = 0; i < 20; ++i) {
            for (const KeyCode code : {KEY_A, KEY_SPACE, KEY_ENTER, KEY_BACKSPACE}) {
                const auto names = r.pressAndRelease(code);
                ASSERT_EQ(names.size(), 2U);
                EXPECT_EQ(names[1], names[0] + "_release");
            }
        }
    }
}

TEST(KeyRelease, APressThatMadeNoSoundLeavesItsReleaseSilent) {
    KeyReleaseRig r(Pack::keyRelease, KeyReleaseSounds::on);
    // Typing off at the press, on again before the release.
    r.rig.change([](SoundSettings& s) { s.typingEnabled = false; });
    r.send(Event::keyDown(KEY_A, false));
    r.rig.change([](SoundSettings& s) { s.typingEnabled = true; });
    r.send(Event::keyUp(KEY_A));
    EXPECT_TRUE(r.rig.player.plays().empty());

    // Quiet for typing at the press, over by the release.
    r.quiet.report(QuietReason::screenLocked, QuietScope::everything());
    r.send(Event::keyDown(KEY_A, false));
    r.quiet.clear(QuietReason::screenLocked);
    r.send(Event::keyUp(KEY_A));
    EXPECT_TRUE(r.rig.player.plays().empty());

    // Held through the launch: a release without a press seen.
    r.send(Event::keyUp(KEY_S));
    EXPECT_TRUE(r.rig.player.plays().empty());
}

TEST(KeyRelease, ASoundedPressIsReleasedOnceAndOnlyWhileSoundIsStillAllowed) {
    KeyReleaseRig r(Pack::keyRelease, KeyReleaseSounds::automatic);
    EXPECT_EQ(r.pressAndRelease(KEY_A), (std::vector<std::string>{"pack/a", "pack/a-up"}));
    r.rig.player.clear();
    r.send(Event::keyUp(KEY_A)); // a second release of the same press
    EXPECT_TRUE(r.rig.player.plays().empty());

    // Sounded, then typing went off (or quiet came) before the release.
    r.send(Event::keyDown(KEY_A, false));
    r.rig.change([](SoundSettings& s) { s.typingEnabled = false; });
    r.send(Event::keyUp(KEY_A));
    r.rig.change([](SoundSettings& s) { s.typingEnabled = true; });
    r.send(Event::keyDown(KEY_A, false));
    r.quiet.report(QuietReason::screenLocked, QuietScope::everything());
    r.send(Event::keyUp(KEY_A));
    EXPECT_EQ(r.playNames(), (std::vector<std::string>{"pack/a", "pack/a"}));
    r.quiet.clear(QuietReason::screenLocked);

    // Held with repeats ignored: the first press sounded, so its release does.
    r.rig.change([](SoundSettings& s) { s.typingRepeat = false; });
    r.rig.player.clear();
    r.send(Event::keyDown(KEY_A, false));
    r.send(Event::keyDown(KEY_A, true));
    r.send(Event::keyUp(KEY_A));
    EXPECT_EQ(r.playNames(), (std::vector<std::string>{"pack/a", "pack/a-up"}));
}

TEST(KeyRelease, APackChosenOrLeftDuringAHoldIsReadAtTheRelease) {
    KeyReleaseRig r(Pack::none, KeyReleaseSounds::on);
    r.send(Event::keyDown(KEY_A, false)); // the built-in profile's press
    r.selection.publish(keyMap(Pack::keyRelease));
    r.send(Event::keyUp(KEY_A));
    r.send(Event::keyDown(KEY_A, false)); // the pack's press
    r.selection.clear();
    r.send(Event::keyUp(KEY_A)); // no built-in take was pressed: nothing to release
    const auto names = r.playNames();
    ASSERT_EQ(names.size(), 3U);
    EXPECT_EQ(names[1], "pack/a-up");
    EXPECT_EQ(names[2], "pack/a");
}

} // namespace
} // namespace kivo
