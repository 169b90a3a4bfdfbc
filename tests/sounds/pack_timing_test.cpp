// Guards the feel of every click and key: a late start is heard as lag, a slow rise on a
// "sharp" sound makes it dull, an instant rise on a "soft" one makes it hard, and a scroll
// detent that keeps ringing smears when 30 of them play each second.
#include "PackExpectations.h"
#include "ShippedPack.h"
#include "core/audio/analysis/Envelope.h"

#include <gtest/gtest.h>

namespace kivo::soundpack_test {
namespace {

using namespace kivo::analysis;

TEST(SoundPack, ClicksAndKeysStartWithinAMillisecond) {
    const auto expected = packExpectations();
    int checked = 0;
    for (const PackFile& f : shippedPack()) {
        if (!expected.at(f.name).checkOnset) {
            continue;
        }
        SCOPED_TRACE(f.name);
        const auto onset = firstSampleAbove(f.samples, 0.1);
        ASSERT_TRUE(onset.has_value());
        EXPECT_LE(static_cast<double>(*onset) / kRate, 0.001);
        ++checked;
    }
    EXPECT_EQ(checked, 22 + 32);
}

TEST(SoundPack, AttackFollowsTheDescription) {
    const auto expected = packExpectations();
    for (const PackFile& f : shippedPack()) {
        const Expectation& e = expected.at(f.name);
        SCOPED_TRACE(f.name + " (" + e.subtitle + ")");
        const double attack = attackSeconds(f.samples, kRate);
        if (e.maxAttackSeconds) {
            EXPECT_LE(attack, *e.maxAttackSeconds);
        }
        if (e.maxLeadingAttackSeconds) {
            EXPECT_LE(leadingAttackSeconds(f.samples, kRate), *e.maxLeadingAttackSeconds);
        }
        if (e.minAttackSeconds) {
            EXPECT_GE(attack, *e.minAttackSeconds);
        }
    }
}

TEST(SoundPack, ScrollDetentsSpendTheirEnergyInTheFirst25Ms) {
    for (const PackFile& f : shippedPack()) {
        if (f.family != Family::scroll) {
            continue;
        }
        SCOPED_TRACE(f.name);
        EXPECT_GE(energyFractionWithin(f.samples, kRate, 0.025), 0.90);
    }
}

} // namespace
} // namespace kivo::soundpack_test
