// Guards the level a pack is played at: its presses brought to the built-in typing loudness,
// never boosted past +12 dB or past where its loudest sound would reach the limiter's ceiling,
// never boosted at all when its files clip; the median of its presses, not one odd key; and
// the import record that carries the level from the import to every selection.
#include "PackFixtures.h"
#include "core/audio/analysis/Loudness.h"
#include "core/soundpack/PackFolder.h"
#include "core/soundpack/PackImportRecord.h"
#include "core/soundpack/PackLevel.h"
#include "support/kivo_test/CaseNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// 100 ms of a 1 kHz tone at `amplitude`.
std::vector<float> tone(double amplitude) {
    return sineFrames(4800, kPackRate, 1000.0, {amplitude});
}
// A click: `peak` for `frames` frames, then 100 ms of silence.
std::vector<float> click(float peak, int frames) {
    std::vector<float> out(4800, 0.0F);
    for (int i = 0; i < frames; ++i) {
        out[static_cast<std::size_t>(i)] = (i % 2 == 0) ? peak : -peak;
    }
    return out;
}
double m400(const std::vector<float>& x) {
    return analysis::m400Loudness(x, kPackRate);
}

// A multi pack whose keys A, S, D press the given sounds (empty: the key is left out) and
// whose A releases `release` (none when empty).
void writePack(const fs::path& folder, const std::vector<std::vector<float>>& presses,
               const std::vector<float>& release = {}) {
    std::string defines;
    const char* codes[] = {"30", "31", "32"};
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const std::string file = "k" + std::to_string(i) + ".wav";
        writeSoundFile(folder / file, {}, presses[i]);
        defines +=
            std::string(defines.empty() ? "" : ",") + "\"" + codes[i] + "\":\"" + file + "\"";
    }
    if (!release.empty()) {
        writeSoundFile(folder / "up.wav", {}, release);
        defines += R"(,"30-up":"up.wav")";
    }
    writeBytes(folder / "config.json",
               R"({"id":"lv","key_define_type":"multi","defines":{)" + defines + "}}");
}

struct LevelCase {
    const char* what;
    std::vector<std::vector<float>> presses;
    std::vector<float> release;
    double expectedGainDb; // NaN: kTypingLoudness − the first press's M400
    std::size_t clippedFiles;
};

class Levels : public testing::TestWithParam<LevelCase> {};

TEST_P(Levels, MatchTheTypingLevelWithinLimits) {
    const LevelCase& c = GetParam();
    TempDir dir;
    writePack(dir.path(), c.presses, c.release);
    const auto checked = checkPackFolder(dir.path());
    ASSERT_TRUE(checked) << checked.error();
    const PackLevel& level = checked->level;
    ASSERT_TRUE(level.pressLoudness.has_value());
    const double expected = std::isnan(c.expectedGainDb)
                                ? pack_level::kTypingLoudness - m400(c.presses.front())
                                : c.expectedGainDb;
    EXPECT_NEAR(level.gainDb, expected, 0.01);
    EXPECT_EQ(level.clippedFiles, c.clippedFiles);
}

const float kLoud = 0.5F;

INSTANTIATE_TEST_SUITE_P(
    PackLevel, Levels,
    testing::Values(
        // As loud as a tone at half scale: brought down by the difference.
        LevelCase{"loudIsCut", {tone(kLoud)}, {}, NAN, 0},
        // 40 dB below that: wants 25 dB more, gets the most a boost may give.
        LevelCase{"quietIsBoostedAtMost12Db", {tone(kLoud * 0.01)}, {}, 12.0, 0},
        // A quiet click with a tall peak (−1.94 dBFS): boosted only to the −1 dBFS ceiling.
        LevelCase{"boostStopsAtThePeakCeiling", {click(0.8F, 2)}, {}, -1.0 + 1.938, 0},
        // The same ceiling holds for its release, which is played at the same level.
        LevelCase{"releasePeakCountsToo", {tone(0.02)}, click(0.8F, 2), -1.0 + 1.938, 0}),
    [](const testing::TestParamInfo<LevelCase>& param) { return std::string(param.param.what); });

TEST(PackLevel, FilesThatClipAreCountedAndNeverBoosted) {
    TempDir dir;
    std::vector<float> clipped = tone(0.005);
    for (std::size_t i = 100; i < 104; ++i) {
        clipped[i] = 1.0F; // four samples in a row at full scale
    }
    std::vector<float> peak = tone(0.005);
    peak[100] = 1.0F; // one full-scale sample is a peak, not clipping
    peak[102] = -1.0F;
    writePack(dir.path(), {clipped, peak, tone(0.005)});
    const auto checked = checkPackFolder(dir.path());
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(checked->level.clippedFiles, 1U);
    EXPECT_EQ(checked->level.gainDb, 0.0);
    // The same quiet tones without the clipped file are boosted.
    TempDir clean;
    writePack(clean.path(), {tone(0.005), tone(0.005)});
    const auto unclipped = checkPackFolder(clean.path());
    ASSERT_TRUE(unclipped) << unclipped.error();
    EXPECT_EQ(unclipped->level.clippedFiles, 0U);
    EXPECT_GT(unclipped->level.gainDb, 0.0);
}

TEST(PackLevel, TheMedianPressDecidesNotOneOddKey) {
    TempDir dir;
    writePack(dir.path(), {tone(0.01), tone(0.1), tone(0.9)});
    const auto checked = checkPackFolder(dir.path());
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_NEAR(*checked->level.pressLoudness, m400(tone(0.1)), 0.01);
    // A broken take is left out of the measure with the take.
    TempDir broken;
    writePack(broken.path(), {tone(0.01), tone(0.1)});
    writeBytes(broken.path() / "config.json",
               R"({"key_define_type":"multi","defines":{"30":"k0.wav","31":"k1.wav",)"
               R"("32":"gone.wav"}})");
    const auto left = checkPackFolder(broken.path());
    ASSERT_TRUE(left) << left.error();
    EXPECT_EQ(left->warnings.size(), 1U);
    EXPECT_NEAR(*left->level.pressLoudness, (m400(tone(0.01)) + m400(tone(0.1))) / 2.0, 0.01);
}

TEST(PackLevel, ASilentPackIsPlayedAsRecorded) {
    TempDir dir;
    writePack(dir.path(), {std::vector<float>(4800, 0.0F)});
    const auto checked = checkPackFolder(dir.path());
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_FALSE(checked->level.pressLoudness.has_value());
    EXPECT_EQ(checked->level.gainDb, 0.0);
}

// A mono file is measured in place; the figure must be the one its mono mix (each sample
// x * 1 + 0, as the downmix makes it) gave, to the last bit, or a re-import would store another
// gain. Stereo files are still mixed first.
TEST(PackLevel, AMonoTakeMeasuresAsItsMixDid) {
    struct Case {
        const char* what;
        std::uint16_t channels;
        std::optional<PackSlice> slice;
    };
    const std::uint32_t frames = 125000; // 2.8 s at 44.1 kHz
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        left[i] = (i % 7 == 0) ? -0.0F : 0.02F * std::sin(0.031F * static_cast<float>(i));
        right[i] = 0.01F * std::sin(0.17F * static_cast<float>(i));
    }
    left[90000] = 0.4F; // the peak a boost stops at
    for (const Case& c :
         {Case{"whole mono file", 1, std::nullopt}, Case{"mono slice", 1, PackSlice{2000.0, 120.0}},
          Case{"mono slice past the end", 1, PackSlice{2700.0, 500.0}},
          Case{"stereo file", 2, std::nullopt}}) {
        SCOPED_TRACE(c.what);
        PcmBuffer sound = PcmBuffer::make({44100.0, c.channels}, frames);
        sound.frameLength = frames;
        sound.channels[0] = left;
        if (c.channels == 2) {
            sound.channels[1] = right;
        }
        PackModel model;
        model.fallback.press.push_back({"k.wav", c.slice});
        PackLevelMeter meter;
        meter.addFile("k.wav", sound, model);
        const PackLevel level = meter.level(model);

        std::size_t start = 0;
        std::size_t count = frames;
        if (c.slice) {
            start = static_cast<std::size_t>(std::llround(c.slice->startMs * 44.1));
            count = std::min<std::size_t>(std::llround(c.slice->durationMs * 44.1), frames - start);
        }
        std::vector<float> mix(count, 0.0F);
        const float share = 1.0F / static_cast<float>(c.channels);
        float peak = 0.0F;
        for (std::size_t i = 0; i < count; ++i) {
            for (const std::vector<float>& channel : sound.channels) {
                mix[i] += channel[start + i] * share;
            }
            peak = std::max(peak, std::fabs(mix[i]));
        }
        const double loudness = analysis::m400Loudness(mix, 44100.0);
        ASSERT_TRUE(level.pressLoudness.has_value());
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*level.pressLoudness),
                  std::bit_cast<std::uint64_t>(loudness));
        double gain = std::min(pack_level::kTypingLoudness - loudness, pack_level::kMaxBoostDb);
        gain = std::min(gain, pack_level::kPeakCeilingDb - 20.0 * std::log10(peak));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(level.gainDb), std::bit_cast<std::uint64_t>(gain))
            << level.gainDb << " vs " << gain;
    }
}

TEST(PackImportRecord, ReadsBackWhatWasWrittenAndNothingElse) {
    TempDir dir;
    EXPECT_FALSE(readPackImportRecord(dir.path()).has_value()); // an older import: none
    PackImportRecord record;
    record.level = {-24.25, -6.75, 2};
    record.problems = 70;
    for (int i = 0; i < 70; ++i) {
        record.warnings.push_back("f" + std::to_string(i) + ".wav: missing (key 30)");
    }
    record.warnings.push_back("caf\xe9.wav: missing (key 31)"); // not UTF-8: replaced, kept
    ASSERT_TRUE(writePackImportRecord(dir.path(), record));
    const auto read = readPackImportRecord(dir.path());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->level, record.level);
    EXPECT_EQ(read->problems, 71U);        // never fewer than the lines it was given
    ASSERT_EQ(read->warnings.size(), 64U); // the first 64 are kept
    EXPECT_EQ(read->warnings.front(), record.warnings.front());

    const fs::path file = dir.path() / kImportRecordName;
    for (const char* text :
         {"not json", R"({"version":2,"gainDb":0,"clippedFiles":0,"problems":0,"warnings":[]})",
          R"({"version":1,"gainDb":"loud","clippedFiles":0,"problems":0,"warnings":[]})",
          R"({"version":1,"clippedFiles":0,"problems":0,"warnings":[]})"}) {
        writeBytes(file, text);
        EXPECT_FALSE(readPackImportRecord(dir.path()).has_value()) << text;
    }
    // A hand-edited gain is held to what an import can give.
    writeBytes(file, R"({"version":1,"gainDb":99,"clippedFiles":0,"problems":0,"warnings":[]})");
    EXPECT_EQ(readPackImportRecord(dir.path())->level.gainDb, pack_level::kMaxBoostDb);
    // A link is not followed.
    fs::remove(file);
    TempDir elsewhere;
    ASSERT_TRUE(writePackImportRecord(elsewhere.path(), record));
    fs::create_symlink(elsewhere.path() / kImportRecordName, file);
    EXPECT_FALSE(readPackImportRecord(dir.path()).has_value());
}

TEST(PackImportRecord, ItsNameIsNoPacksToUse) {
    TempDir dir;
    writeSoundFile(dir.path() / kImportRecordName, {}, tone(0.5));
    writeBytes(dir.path() / "config.json",
               R"({"key_define_type":"multi","defines":{"30":".kivo-import.json"}})");
    const auto checked = checkPackFolder(dir.path());
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().find("is Kivo's own"), std::string::npos) << checked.error();
}

} // namespace
} // namespace kivo::test
