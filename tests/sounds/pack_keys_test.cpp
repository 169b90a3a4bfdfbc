// Guards that the typing files measure like real switches (tools/soundgen/KeyTargets.h): a key
// darker or boomier than any real one, a press with one event where real ones have a click and
// a bottom-out, a tail gated far under a real case's ring, or five takes so alike that fast
// typing sounds like a machine gun, each fails here with the file and its figure.
#include "ShippedPack.h"
#include "core/audio/analysis/PressMeasures.h"
#include "tools/soundgen/KeyTargets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kivo::soundpack_test {
namespace {

using analysis::PressMeasures;
using soundgen::PressTargets;
using soundgen::Range;

struct TypingFile {
    std::string name;
    TypingProfile profile;
    KeySoundKind kind;
    const PressTargets* targets;
    PressMeasures measures;
};

std::vector<TypingFile> typingFiles() {
    std::vector<TypingFile> files;
    for (TypingProfile p : allCases<TypingProfile>()) {
        const auto names = allSampleNames(p); // key 1-5, space 1-2, enter 1-2, back 1-2
        for (std::size_t i = 0; i < names.size(); ++i) {
            const KeySoundKind k = i < 5   ? KeySoundKind::key
                                   : i < 7 ? KeySoundKind::space
                                   : i < 9 ? KeySoundKind::enter
                                           : KeySoundKind::back;
            const PressTargets* targets = k != KeySoundKind::key       ? &soundgen::kBigKey
                                          : p == TypingProfile::modern ? &soundgen::kModernKey
                                                                       : &soundgen::kMinimalKey;
            files.push_back({std::string(names[i]), p, k, targets,
                             analysis::measurePress(packFile(names[i]).samples, kRate)});
        }
    }
    return files;
}

const std::vector<TypingFile>& files() {
    static const std::vector<TypingFile> all = typingFiles();
    return all;
}

std::vector<PressMeasures> ordinaryKeys(TypingProfile p) {
    std::vector<PressMeasures> keys;
    for (const TypingFile& f : files()) {
        if (f.profile == p && f.kind == KeySoundKind::key) {
            keys.push_back(f.measures);
        }
    }
    return keys;
}

double meanCentroid(const std::vector<PressMeasures>& takes) {
    double sum = 0.0;
    for (const PressMeasures& m : takes) {
        sum += m.spectrum.centroidHz;
    }
    return takes.empty() ? 0.0 : sum / static_cast<double>(takes.size());
}

void expectWithin(double value, const Range& range, const char* what) {
    EXPECT_TRUE(range.contains(value))
        << what << " " << value << " outside " << range.low << " .. " << range.high;
}

TEST(SoundPackKeys, EveryTypingFileIsAMeasurablePress) {
    ASSERT_EQ(files().size(), 22U);
    for (const TypingFile& f : files()) {
        EXPECT_FALSE(f.measures.silent) << f.name;
    }
}

TEST(SoundPackKeys, TheFirst30MsSitWhereRealKeysDo) {
    for (const TypingFile& f : files()) {
        SCOPED_TRACE(f.name);
        const auto& s = f.measures.spectrum;
        expectWithin(s.centroidHz, f.targets->centroidHz, "centroid Hz");
        Range low = f.targets->below500;
        if (f.kind == KeySoundKind::space) {
            low.high = soundgen::kSpaceMaxBelow500;
        }
        expectWithin(s.below500, low, "share below 0.5 kHz");
        expectWithin(s.above8k, f.targets->above8k, "share above 8 kHz");
    }
}

TEST(SoundPackKeys, ProfilesAndKeySizesKeepTheirOrder) {
    const double modern = meanCentroid(ordinaryKeys(TypingProfile::modern));
    const double minimal = meanCentroid(ordinaryKeys(TypingProfile::minimal));
    EXPECT_LE(minimal, soundgen::kMinimalOverModernCentroid * modern)
        << "minimal " << minimal << " Hz, modern " << modern << " Hz";
    for (const TypingFile& f : files()) {
        if (f.kind == KeySoundKind::key) {
            continue;
        }
        EXPECT_LT(f.measures.spectrum.centroidHz, meanCentroid(ordinaryKeys(f.profile)))
            << f.name << " is not lower than its profile's keys";
    }
}

TEST(SoundPackKeys, TheMainPeakRisesAsARealSwitchDoes) {
    for (const TypingFile& f : files()) {
        SCOPED_TRACE(f.name);
        expectWithin(1000.0 * f.measures.attackSeconds,
                     {f.targets->minAttackMs, f.targets->maxAttackMs}, "attack ms");
    }
}

TEST(SoundPackKeys, APressHoldsAClickAndABottomOut) {
    std::map<std::string, int> pressesWithTwo; // family (token and profile) -> takes
    for (const TypingFile& f : files()) {
        const int count = f.targets->transientWindowMs <= 20.0 ? f.measures.transientsWithin20ms
                                                               : f.measures.transientsWithin50ms;
        EXPECT_LE(count, f.targets->maxTransients)
            << f.name << ": " << count << " transients within " << f.targets->transientWindowMs
            << " ms, more than a real press holds";
        if (count >= f.targets->minTransients) {
            ++pressesWithTwo[f.name.substr(0, f.name.rfind('_'))];
        } else if (f.kind != KeySoundKind::key) {
            ADD_FAILURE() << f.name << ": " << count << " transient(s) within "
                          << f.targets->transientWindowMs << " ms";
        }
    }
    // The bottom-out follows the click 5-20 ms later, 8-20 dB under it.
    for (const TypingFile& f : files()) {
        if (f.measures.transients.size() > 1) {
            SCOPED_TRACE(f.name);
            expectWithin(1000.0 * f.measures.transients[1].seconds, soundgen::kSecondEventMs,
                         "second event, ms after the onset");
            expectWithin(f.measures.transients[1].levelDb, soundgen::kSecondEventDb,
                         "second event, dB re the first");
        }
    }
    for (TypingProfile p : allCases<TypingProfile>()) {
        const std::string family = "key_" + std::string(sampleKey(p));
        const int wanted = p == TypingProfile::modern ? soundgen::kModernKey.takesWithTransients
                                                      : soundgen::kMinimalKey.takesWithTransients;
        EXPECT_GE(pressesWithTwo[family], wanted) << family;
    }
}

TEST(SoundPackKeys, TheTailRingsOnLikeARealCase) {
    for (const TypingFile& f : files()) {
        SCOPED_TRACE(f.name);
        expectWithin(f.measures.l25Db, f.targets->l25Db, "L25 dB");
        expectWithin(f.measures.l50Db, f.targets->l50Db, "L50 dB");
        ASSERT_TRUE(f.measures.d40.has_value()) << "the file ends before it falls 46 dB";
        EXPECT_GE(1000.0 * *f.measures.d40, f.targets->minD40Ms) << "peak to -40 dB, ms";
    }
}

TEST(SoundPackKeys, TheFiveKeysOfAProfileDifferAsRealKeysDo) {
    for (TypingProfile p : allCases<TypingProfile>()) {
        SCOPED_TRACE(std::string(rawValue(p)));
        const auto keys = ordinaryKeys(p);
        ASSERT_EQ(keys.size(), 5U);
        const analysis::TakeSpread spread = analysis::spreadAcrossTakes(keys);
        expectWithin(spread.centroidCv, soundgen::kKeySpread.centroidCv, "centroid CV");
        expectWithin(spread.peakSdDb, soundgen::kKeySpread.peakSdDb, "peak SD dB");
    }
}

} // namespace
} // namespace kivo::soundpack_test
