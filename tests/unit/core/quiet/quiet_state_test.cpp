// Guards how reports become the quiet word and the reasons list: each reason's scope and bit,
// the list's fixed order and details, reports that change nothing notifying no one, and the drag
// ambience stopped exactly when drag sounds become quiet.
#include "core/quiet/QuietState.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo {
namespace {

struct QuietStateTest : ::testing::Test {
    test::RecordingSoundPlayer player;
    QuietState quiet{player};
    int notified = 0;
    Subscription counting = quiet.changes([this] { ++notified; });

    std::size_t stops() const {
        std::size_t n = 0;
        for (const auto& call : player.calls()) {
            n += call.op == test::RecordingSoundPlayer::Call::Op::stopDragLoop ? 1 : 0;
        }
        return n;
    }
};

TEST_F(QuietStateTest, NothingReportedIsAWordOfZero) {
    EXPECT_TRUE(quiet.flags().none());
    EXPECT_TRUE(quiet.reasons().empty());
    EXPECT_TRUE(neverQuiet().load().none());
    for (std::size_t t = 0; t < kQuietTargetCount; ++t) {
        const auto target = static_cast<QuietTarget>(t);
        EXPECT_FALSE(quiet.flags().silencesSound(target));
        EXPECT_FALSE(quiet.flags().silencesPulse(target));
    }
}

TEST_F(QuietStateTest, TheWordIsTheUnionOfThePresentReasons) {
    quiet.report(QuietReason::call, QuietScope::of({QuietTarget::typing}));
    quiet.report(QuietReason::notOnHeadphones, QuietScope::allSounds());
    const QuietFlags word = quiet.word().load();
    EXPECT_TRUE(word.has(QuietReason::call));
    EXPECT_TRUE(word.has(QuietReason::notOnHeadphones));
    EXPECT_FALSE(word.has(QuietReason::screenLocked));
    for (std::size_t t = 0; t < kQuietTargetCount; ++t) {
        const auto target = static_cast<QuietTarget>(t);
        EXPECT_TRUE(word.silencesSound(target)) << t;
        // Only the call silences a pulse, and only typing's.
        EXPECT_EQ(word.silencesPulse(target), target == QuietTarget::typing) << t;
    }

    quiet.clear(QuietReason::notOnHeadphones);
    EXPECT_TRUE(quiet.flags().silencesSound(QuietTarget::typing));
    EXPECT_FALSE(quiet.flags().silencesSound(QuietTarget::scroll));
    quiet.clear(QuietReason::call);
    EXPECT_TRUE(quiet.flags().none());
}

TEST_F(QuietStateTest, ReasonsAreListedInTheirOrderWithTheApplicationsName) {
    quiet.report(QuietReason::game, QuietScope::everything());
    quiet.report(QuietReason::application, QuietScope::of({QuietTarget::scroll}), "Firefox");
    quiet.report(QuietReason::screenLocked, QuietScope::everything(), "ignored");
    const std::vector<QuietEntry> expected = {
        {QuietReason::screenLocked, QuietScope::everything(), ""},
        {QuietReason::game, QuietScope::everything(), ""},
        {QuietReason::application, QuietScope::of({QuietTarget::scroll}), "Firefox"},
    };
    EXPECT_EQ(quiet.reasons(), expected);

    // Another application in front: the same reason with a new name, still once.
    quiet.report(QuietReason::application, QuietScope::of({QuietTarget::scroll}), "Terminal");
    ASSERT_EQ(quiet.reasons().size(), 3U);
    EXPECT_EQ(quiet.reasons()[2].detail, "Terminal");
}

TEST_F(QuietStateTest, OnlyRealChangesNotify) {
    quiet.report(QuietReason::call, QuietScope::of({QuietTarget::typing}));
    EXPECT_EQ(notified, 1);
    quiet.report(QuietReason::call, QuietScope::of({QuietTarget::typing}));
    quiet.clear(QuietReason::game); // never present
    EXPECT_EQ(notified, 1);
    quiet.report(QuietReason::call, QuietScope::everything()); // the setting says everything now
    EXPECT_EQ(notified, 2);
    quiet.report(QuietReason::call, QuietScope()); // an empty scope is a clear
    EXPECT_EQ(notified, 3);
    EXPECT_TRUE(quiet.reasons().empty());
    EXPECT_TRUE(quiet.flags().none());
}

TEST_F(QuietStateTest, ObserversSeeTheNewWordAlreadyPublished) {
    std::vector<bool> seen;
    Subscription reading = quiet.changes(
        [this, &seen] { seen.push_back(quiet.word().load().has(QuietReason::screenLocked)); });
    quiet.report(QuietReason::screenLocked, QuietScope::everything());
    quiet.clear(QuietReason::screenLocked);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(QuietStateTest, TheAmbienceStopsWhenDragSoundsBecomeQuiet) {
    // Typing only: drags keep their ambience.
    quiet.report(QuietReason::call, QuietScope::of({QuietTarget::typing}));
    EXPECT_EQ(stops(), 0U);
    quiet.report(QuietReason::screenLocked, QuietScope::everything());
    EXPECT_EQ(stops(), 1U);
    // Already quiet for drags: a second reason stops nothing more, nor does one ending.
    quiet.report(QuietReason::game, QuietScope::everything());
    quiet.clear(QuietReason::screenLocked);
    EXPECT_EQ(stops(), 1U);
    quiet.clear(QuietReason::game);
    quiet.report(QuietReason::application, QuietScope::of({QuietTarget::drag}), "Editor");
    EXPECT_EQ(stops(), 2U);
    // Pulses alone never touch the ambience: a scope silencing only sounds of other kinds.
    quiet.clear(QuietReason::application);
    quiet.report(QuietReason::application, QuietScope::of({QuietTarget::mouse}), "Editor");
    EXPECT_EQ(stops(), 2U);
}

} // namespace
} // namespace kivo
