// Guards the render file against a broken or non-standard header: a WAV's sizes are 32-bit, so
// a mix that would pass 4 GiB must go to RF64 or be refused, never written with wrapped sizes;
// the float format's "fmt " chunk carries its extension size, as readers such as sox expect.
#include "core/pipeline/WavFileWriter.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <iterator>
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

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i)))
                 << (8 * i);
    }
    return value;
}

std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(le32(bytes.substr(at, 2) + std::string(2, '\0'), 0));
}

struct Chunk {
    std::string id;
    std::size_t body = 0;   // offset of the chunk's body in the file
    std::uint32_t size = 0; // its size as written
};

// The chunks after "WAVE", up to "data".
std::vector<Chunk> chunksOf(const std::string& bytes) {
    std::vector<Chunk> chunks;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = le32(bytes, at + 4);
        chunks.push_back({bytes.substr(at, 4), at + 8, size});
        if (bytes.substr(at, 4) == "data") {
            break;
        }
        at += 8 + size + (size & 1U);
    }
    return chunks;
}

TEST(WavFileWriter, WritesTheStandardFloatHeaderAndTheSamplesAsGiven) {
    test::TempDir dir;
    const std::vector<float> stereo{0.5F, -0.25F, 1e-30F, -0.0F, 0.75F, -1.0F};
    for (const auto container : {WavContainer::wav, WavContainer::rf64}) {
        const bool rf64 = container == WavContainer::rf64;
        SCOPED_TRACE(rf64 ? "rf64" : "wav");
        WavFileWriter writer;
        const auto path = dir.path() / (rf64 ? "b.wav" : "a.wav");
        const auto opened = writer.open(path, 48000, container, 2);
        ASSERT_TRUE(opened) << opened.error();
        ASSERT_TRUE(writer.write(stereo));
        ASSERT_TRUE(writer.close());

        const std::string bytes = fileBytes(path);
        ASSERT_GE(bytes.size(), 12U);
        EXPECT_EQ(bytes.substr(0, 4), rf64 ? "RF64" : "RIFF");
        EXPECT_EQ(bytes.substr(8, 4), "WAVE");
        EXPECT_EQ(le32(bytes, 4), rf64 ? 0xFFFFFFFFU : bytes.size() - 8);
        std::vector<std::string> ids;
        for (const auto& chunk : chunksOf(bytes)) {
            ids.push_back(chunk.id);
        }
        const std::vector<std::string> expectedIds =
            rf64 ? std::vector<std::string>{"ds64", "fmt ", "fact", "data"}
                 : std::vector<std::string>{"fmt ", "fact", "data"};
        EXPECT_EQ(ids, expectedIds);
        for (const auto& [id, body, size] : chunksOf(bytes)) {
            if (id == "fmt ") {
                ASSERT_EQ(size, 18U) << "WAVE_FORMAT_IEEE_FLOAT with its cbSize";
                EXPECT_EQ(le16(bytes, body), 3);     // WAVE_FORMAT_IEEE_FLOAT
                EXPECT_EQ(le16(bytes, body + 2), 2); // channels
                EXPECT_EQ(le32(bytes, body + 4), 48000U);
                EXPECT_EQ(le32(bytes, body + 8), 48000U * 8);
                EXPECT_EQ(le16(bytes, body + 12), 8);  // bytes per frame
                EXPECT_EQ(le16(bytes, body + 14), 32); // bits per sample
                EXPECT_EQ(le16(bytes, body + 16), 0);  // cbSize: no extension
            } else if (id == "fact" && !rf64) {
                EXPECT_EQ(le32(bytes, body), 3U); // frames
            } else if (id == "ds64") {
                EXPECT_EQ(le32(bytes, body), bytes.size() - 8);
                EXPECT_EQ(le32(bytes, body + 8), stereo.size() * sizeof(float));
                EXPECT_EQ(le32(bytes, body + 16), 3U);
            } else if (id == "data") {
                EXPECT_EQ(size, rf64 ? 0xFFFFFFFFU : stereo.size() * sizeof(float));
                std::string expected(stereo.size() * sizeof(float), '\0');
                std::memcpy(expected.data(), stereo.data(),
                            expected.size()); // a little-endian host
                EXPECT_EQ(bytes.substr(body), expected);
            }
        }
        const ReadBack back = readBack(path);
        EXPECT_EQ(back.format, rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
        EXPECT_EQ(back.frames, 3);
    }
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
