// Guards the render file against a silently broken header: a WAV's sizes are 32-bit, so a mix
// that would pass 4 GiB must go to RF64 or be refused, never written with wrapped sizes.
#include "core/pipeline/WavFileWriter.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

namespace kivo {
namespace {

// The container and length libsndfile reads back.
struct ReadBack {
    int format = 0;
    sf_count_t frames = -1;
};

ReadBack readBack(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return {};
    }
    sf_close(file);
    return {info.format & SF_FORMAT_TYPEMASK, info.frames};
}

TEST(WavFileWriter, ChoosesRf64ExactlyWhenAWavCouldNotHoldTheFrames) {
    const std::uint64_t most = kWavDataLimitBytes / sizeof(float);
    EXPECT_EQ(wavContainerFor(0), WavContainer::wav);
    EXPECT_EQ(wavContainerFor(48000ULL * 3600), WavContainer::wav); // an hour: 660 MiB
    EXPECT_EQ(wavContainerFor(most), WavContainer::wav);
    EXPECT_EQ(wavContainerFor(most + 1), WavContainer::rf64);
    EXPECT_EQ(wavContainerFor(48000ULL * 3600 * 7), WavContainer::rf64); // 7 h: 4.5 GiB
}

TEST(WavFileWriter, RefusesToWritePastTheWavLimitAndKeepsWhatFits) {
    test::TempDir dir;
    // A limit of 1000 samples stands for the 4 GiB one.
    WavFileWriter writer(1000 * sizeof(float));
    const auto opened = writer.open(dir.path() / "a.wav", 48000);
    ASSERT_TRUE(opened) << opened.error();
    const std::vector<float> block(600, 0.25F);
    EXPECT_TRUE(writer.write(block));
    const auto refused = writer.write(block);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "a WAV file cannot hold more than 4 GiB");
    EXPECT_TRUE(writer.close());
    const ReadBack back = readBack(dir.path() / "a.wav");
    EXPECT_EQ(back.format, SF_FORMAT_WAV);
    EXPECT_EQ(back.frames, 600);
}

TEST(WavFileWriter, AnRf64FileHasNoWavLimitAndReadsBack) {
    test::TempDir dir;
    WavFileWriter writer(1000 * sizeof(float));
    const auto opened = writer.open(dir.path() / "a.wav", 48000, WavContainer::rf64);
    ASSERT_TRUE(opened) << opened.error();
    const std::vector<float> block(600, 0.25F);
    EXPECT_TRUE(writer.write(block));
    EXPECT_TRUE(writer.write(block));
    EXPECT_TRUE(writer.close());
    const ReadBack back = readBack(dir.path() / "a.wav");
    EXPECT_EQ(back.format, SF_FORMAT_RF64);
    EXPECT_EQ(back.frames, 1200);
}

} // namespace
} // namespace kivo
