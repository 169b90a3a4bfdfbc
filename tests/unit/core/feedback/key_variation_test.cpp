// Guards Variation: off (and automatic without a pack asking for it) leaves every key sound
// exactly as recorded and draws nothing; on, each key keeps one pitch and level of its own
// (the same whatever the random seed), each press strays from it only by the press's small
// draw, lively twice as far as subtle, a pack's random pitch sets how much automatic varies,
// and a release varies with its key.
#include "FeedbackRig.h"
#include "core/feedback/InteractionController.h"
#include "core/feedback/KeyVariation.h"
#include "core/quiet/QuietState.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace kivo {
namespace {

struct VariationRig {
    test::FeedbackRig rig;
    Random random;
    TypingPackSelection selection;
    QuietState quiet{rig.player};
    std::atomic<bool> builtInLoaded{true};
    InteractionController controller{rig.player, rig.haptics,  rig.settings,  random,
                                     &selection, quiet.word(), &builtInLoaded};

    explicit VariationRig(TypingVariation variation, std::uint64_t seed = 11) : random(seed) {
        rig.change([&](SoundSettings& s) {
            s.typingVariation = variation;
            s.keyReleaseSounds = KeyReleaseSounds::on;
        });
    }
    void selectPack(std::optional<double> randomPitch) {
        auto keys = std::make_shared<PackKeyMap>();
        keys->defaultPress = {"pack/key"};
        keys->defaultRelease = {"pack/key-up"};
        keys->options.randomPitch = randomPitch;
        selection.publish(keys);
    }
    // The voicings of `times` presses and releases of `code`, in play order.
    std::vector<Voicing> type(KeyCode code, int times) {
        rig.player.clear();
        for (int i = 0; i < times; ++i) {
            rig.clock.advance(0.1);
            controller.handle(InteractionEvent::keyDown(code, false));
            rig.clock.advance(0.1);
            controller.handle(InteractionEvent::keyUp(code));
        }
        std::vector<Voicing> voicings;
        for (const auto& play : rig.player.plays()) {
            voicings.push_back(play.voicing);
        }
        return voicings;
    }
};

double cents(const Voicing& v) {
    return 1200.0 * std::log2(static_cast<double>(v.rate));
}
double decibels(const Voicing& v) {
    return 20.0 * std::log10(static_cast<double>(v.level));
}

TEST(KeyVariation, OffPlaysEveryKeyAsRecordedAndDrawsNothing) {
    // Off, and automatic for the built-in profiles or a pack that asks for no variation.
    const struct {
        TypingVariation variation;
        bool pack;
        std::optional<double> randomPitch;
    } cases[] = {{TypingVariation::off, false, std::nullopt},
                 {TypingVariation::automatic, false, std::nullopt},
                 {TypingVariation::automatic, true, std::nullopt},
                 {TypingVariation::automatic, true, 0.0},
                 {TypingVariation::off, true, 1.0}};
    for (const auto& c : cases) {
        VariationRig r(c.variation);
        if (c.pack) {
            r.selectPack(c.randomPitch);
        }
        for (const Voicing& v : r.type(KEY_A, 5)) {
            EXPECT_EQ(v, Voicing{});
        }
        // The random sequence is where it would be without any variation: the next draw is
        // that of a rig that never varied anything.
        VariationRig plain(TypingVariation::off);
        if (c.pack) {
            plain.selectPack(std::nullopt);
        }
        plain.type(KEY_A, 5);
        EXPECT_EQ(r.random.next(), plain.random.next());
    }
}

TEST(KeyVariation, EachKeyKeepsItsOwnSoundAndEachPressStraysALittle) {
    for (const auto variation : {TypingVariation::subtle, TypingVariation::lively}) {
        const double amount = variation == TypingVariation::lively ? 1.0 : 0.5;
        for (const KeyCode code : {KEY_A, KEY_S, KEY_SPACE}) {
            const KeyOffsets key = keyOffsets(code);
            const double keyCents = amount * key_variation::kKeyCents * key.pitch;
            const double keyDb = amount * key_variation::kKeyDb * key.level;
            // Two seeds: the key's own offset does not depend on the random source.
            for (const std::uint64_t seed : {1ULL, 99ULL}) {
                VariationRig r(variation, seed);
                const std::vector<Voicing> voicings = r.type(code, 40);
                ASSERT_EQ(voicings.size(), 80U);
                double low = 1e9;
                double high = -1e9;
                for (const Voicing& v : voicings) {
                    EXPECT_NEAR(cents(v), keyCents, amount * key_variation::kPressCents + 1e-3);
                    EXPECT_NEAR(decibels(v), keyDb, amount * key_variation::kPressDb + 1e-3);
                    low = std::min(low, cents(v));
                    high = std::max(high, cents(v));
                }
                // The press's draw is real: the presses do not all sound the same.
                EXPECT_GT(high - low, amount * key_variation::kPressCents);
            }
        }
    }
    // The keys' offsets spread over the whole range and differ from key to key.
    float lowest = 1.0F;
    float highest = -1.0F;
    for (KeyCode code = 0; code <= 127; ++code) {
        const KeyOffsets key = keyOffsets(code);
        ASSERT_GE(key.pitch, -1.0F);
        ASSERT_LE(key.pitch, 1.0F);
        lowest = std::min(lowest, key.pitch);
        highest = std::max(highest, key.pitch);
    }
    EXPECT_LT(lowest, -0.8F);
    EXPECT_GT(highest, 0.8F);
    EXPECT_NE(keyOffsets(KEY_A).pitch, keyOffsets(KEY_S).pitch);
}

TEST(KeyVariation, AutomaticVariesAPackAsMuchAsItsRandomPitchAsks) {
    // A pack's random pitch of 1 varies as lively, 0.5 as subtle: same key, same seed, same
    // voicings.
    for (const auto& [randomPitch, as] :
         {std::pair{1.0, TypingVariation::lively}, std::pair{0.5, TypingVariation::subtle}}) {
        VariationRig automatic(TypingVariation::automatic);
        automatic.selectPack(randomPitch);
        VariationRig chosen(as);
        chosen.selectPack(std::nullopt);
        const std::vector<Voicing> a = automatic.type(KEY_D, 6);
        EXPECT_EQ(a, chosen.type(KEY_D, 6)) << randomPitch;
        EXPECT_NE(a.front(), Voicing{});
    }
    EXPECT_EQ(variationAmount(TypingVariation::automatic, 7.0), 1.0F); // held to 0 … 1
    EXPECT_EQ(variationAmount(TypingVariation::automatic, -1.0), 0.0F);
}

} // namespace
} // namespace kivo
