// Guards the numbered takes: two takes that are near copies make fast typing sound like a
// machine gun, two clicks (or two space bars) that differ in colour sound like two devices.
#include "ShippedPack.h"
#include "core/audio/analysis/Centroid.h"
#include "core/audio/analysis/Similarity.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kivo::soundpack_test {
namespace {

using namespace kivo::analysis;

using Group = std::vector<std::string_view>;

// Takes of one sound: each key kind of each profile, the two clicks of each mouse theme.
std::vector<Group> takeGroups() {
    std::vector<Group> groups;
    for (TypingProfile p : allCases<TypingProfile>()) {
        const auto names = allSampleNames(p);
        groups.push_back({names.begin(), names.begin() + 5});
        for (std::size_t i = 5; i < names.size(); i += 2) {
            groups.push_back({names[i], names[i + 1]});
        }
    }
    for (MouseTheme m : allCases<MouseTheme>()) {
        groups.push_back({allSampleNames(m)[0], allSampleNames(m)[1]});
    }
    return groups;
}

// The four directions of each swipe theme.
std::vector<Group> swipeGroups() {
    std::vector<Group> groups;
    for (GestureTheme g : allCases<GestureTheme>()) {
        Group group;
        for (GestureDirection d : allCases<GestureDirection>()) {
            group.push_back(sampleName(g, d));
        }
        groups.push_back(group);
    }
    return groups;
}

void expectDistinct(const Group& group) {
    for (std::size_t i = 0; i < group.size(); ++i) {
        for (std::size_t j = i + 1; j < group.size(); ++j) {
            SCOPED_TRACE(std::string(group[i]) + " vs " + std::string(group[j]));
            EXPECT_LT(maxNormalisedCrossCorrelation(packFile(group[i]).samples,
                                                    packFile(group[j]).samples),
                      0.95);
        }
    }
}

TEST(SoundPack, TakesAreNotNearCopies) {
    for (const Group& g : takeGroups()) {
        expectDistinct(g);
    }
    for (const Group& g : swipeGroups()) {
        expectDistinct(g);
    }
}

// The five ordinary keys of a profile are five different keys and differ in colour on purpose:
// their spread is bounded by pack_keys_test instead.
TEST(SoundPack, TakesOfOneSoundShareItsColour) {
    for (const Group& group : takeGroups()) {
        if (group.size() == 5) {
            continue;
        }
        SCOPED_TRACE(std::string(group.front()));
        double lowest = 1e9;
        double highest = 0.0;
        for (std::string_view name : group) {
            const double cp = spectralCentroid(packFile(name).samples, kRate);
            lowest = std::min(lowest, cp);
            highest = std::max(highest, cp);
        }
        EXPECT_LE(highest / lowest, 1.15);
    }
}

} // namespace
} // namespace kivo::soundpack_test
