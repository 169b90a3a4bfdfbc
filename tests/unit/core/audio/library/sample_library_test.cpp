// Guards sample loading: files found where they ship, every readable format ending up as 48 kHz
// mono float of the right size and level, and broken files never stopping the rest of a batch.
#include "core/audio/library/CanonicalConversion.h"
#include "core/audio/library/SampleLibrary.h"
#include "support/kivo_test/Fakes.h"
#include "unit/core/audio/library/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace kivo {
namespace {

using test::CapturingLog;
using test::peakOf;
using test::sineFrames;
using test::TempDir;
using test::WavSpec;
using test::writeBytes;
using test::writeSoundFile;

class MapCache final : public SampleCache {
public:
    bool contains(std::string_view name) override { return buffers.count(std::string(name)) != 0; }
    void store(std::string_view name, PcmBuffer buffer) override {
        ++stores;
        buffers.insert_or_assign(std::string(name), std::move(buffer));
    }
    // The library stores one sample at a time, as decoded.
    void storeAll(NamedBuffers) override { ADD_FAILURE() << "storeAll"; }
    void removeAll(std::string_view) override { ADD_FAILURE() << "removeAll"; }
    std::map<std::string, PcmBuffer> buffers;
    int stores = 0;
};

std::string missingLine(std::string_view name) {
    return "[Purlo] Sample missing: " + std::string(name) + ".wav (fallback click will be used).";
}

std::string refusedLine(std::string_view name, std::string_view reason) {
    return "[Purlo] Sample refused: " + std::string(name) + ".wav — " + std::string(reason);
}

// A canonical 44-byte WAV header for 8-bit PCM followed by `frames` frames of silence (128), so
// a test can state any rate and channel count the format can carry.
std::string eightBitWav(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames) {
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    const std::uint32_t dataBytes = frames * channels;
    return "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + u16(1) + u16(channels) +
           u32(rate) + u32(rate * channels) + u16(channels) + u16(8) + "data" + u32(dataBytes) +
           std::string(dataBytes, static_cast<char>(128));
}

// Counts upward zero crossings of the valid frames: frequency × seconds for a clean sine.
int risingCrossings(const PcmBuffer& b, std::uint32_t from, std::uint32_t to) {
    int n = 0;
    for (std::uint32_t i = from + 1; i < to; ++i) {
        n += (b.channels[0][i - 1] < 0.0F && b.channels[0][i] >= 0.0F) ? 1 : 0;
    }
    return n;
}

TEST(SampleLibrary, StereoAt44100BecomesMonoAt48000WithTheCapacityFormula) {
    TempDir dir;
    constexpr int kFrames = 4410; // 0.1 s
    writeSoundFile(dir.path() / "Sounds" / "tone.wav", {44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                   sineFrames(kFrames, 44100, 1000, {0.6, 0.2}));
    CapturingLog log;
    SampleLibrary library(dir.path(), log);

    const auto buffer = library.loadSample("tone", kCanonicalFormat);

    ASSERT_TRUE(buffer.has_value());
    EXPECT_EQ(buffer->format, kCanonicalFormat);
    ASSERT_EQ(buffer->channels.size(), 1U);
    EXPECT_EQ(buffer->frameCapacity,
              static_cast<std::uint32_t>(std::trunc(48000.0 / 44100.0 * kFrames)) + 64U);
    EXPECT_NEAR(static_cast<double>(buffer->frameLength), 4800.0, 2.0);
    EXPECT_LE(buffer->frameLength, buffer->frameCapacity);
    // The channels are averaged: (0.6 + 0.2) / 2, and the pitch survives the rate change.
    EXPECT_NEAR(peakOf(buffer->channels[0], 480, 4320), 0.4F, 0.01F);
    EXPECT_NEAR(risingCrossings(*buffer, 0, 4800), 100, 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Purlo] Sound index: 1 wav files found."});
}

TEST(SampleLibrary, FileAlreadyInTheCanonicalFormatIsKeptSampleForSample) {
    TempDir dir;
    const std::vector<float> frames = sineFrames(300, 48000, 440, {0.5});
    writeSoundFile(dir.path() / "exact.wav", {}, frames);
    CapturingLog log;
    SampleLibrary library(dir.path(), log);

    const auto buffer = library.loadSample("exact", kCanonicalFormat);

    ASSERT_TRUE(buffer.has_value());
    EXPECT_EQ(buffer->frameCapacity, 300U);
    EXPECT_EQ(buffer->frameLength, 300U);
    EXPECT_EQ(buffer->channels[0], frames);
}

struct FormatCase {
    const char* label;
    WavSpec format;
    float tolerance; // quantisation of the encoding plus resampling ripple
};

TEST(SampleLibrary, EveryEncodingRateAndChannelCountLoadsAtTheRightLevel) {
    const FormatCase cases[] = {
        {"u8 mono 8 kHz", {8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8}, 0.02F},
        {"s16 stereo 22050", {22050, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, 0.01F},
        {"s24 mono 96 kHz", {96000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24}, 0.01F},
        {"s32 six channels 48 kHz", {48000, 6, SF_FORMAT_WAV | SF_FORMAT_PCM_32}, 0.001F},
        {"float stereo 48 kHz", {48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT}, 0.001F},
        {"double mono 32 kHz", {32000, 1, SF_FORMAT_WAV | SF_FORMAT_DOUBLE}, 0.01F},
        {"flac stereo 44.1 kHz", {44100, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}, 0.01F},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const int frames = c.format.sampleRate / 10; // 0.1 s
        writeSoundFile(
            dir.path() / "s.wav", c.format,
            sineFrames(frames, c.format.sampleRate, 200,
                       std::vector<double>(static_cast<std::size_t>(c.format.channels), 0.5)));
        CapturingLog log;
        SampleLibrary library(dir.path(), log);

        const auto buffer = library.loadSample("s", kCanonicalFormat);

        ASSERT_TRUE(buffer.has_value());
        EXPECT_EQ(buffer->format, kCanonicalFormat);
        EXPECT_NEAR(static_cast<double>(buffer->frameLength), 4800.0, 2.0);
        EXPECT_NEAR(peakOf(buffer->channels[0], 400, 4400), 0.5F, c.tolerance);
    }
}

TEST(SampleLibrary, TopLevelFileWinsOverTheSameNameInSounds) {
    TempDir dir;
    writeSoundFile(dir.path() / "twin.wav", {}, std::vector<float>(100, 0.25F));
    writeSoundFile(dir.path() / "Sounds" / "twin.wav", {}, std::vector<float>(100, -0.75F));
    writeSoundFile(dir.path() / "Sounds" / "only_here.wav", {}, std::vector<float>(50, 0.5F));
    writeBytes(dir.path() / "notes.txt", "not a sample");
    writeBytes(dir.path() / "upper.WAV", "wrong extension case");
    CapturingLog log;
    SampleLibrary library(dir.path(), log);

    const auto twin = library.loadSample("twin", kCanonicalFormat);
    const auto onlyHere = library.loadSample("only_here", kCanonicalFormat);

    ASSERT_TRUE(twin.has_value());
    EXPECT_EQ(twin->channels[0].front(), 0.25F);
    ASSERT_TRUE(onlyHere.has_value());
    EXPECT_EQ(onlyHere->frameLength, 50U);
    EXPECT_FALSE(library.loadSample("upper", kCanonicalFormat).has_value());
    // The index is built once for the process: two files named twin make one entry.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Purlo] Sound index: 2 wav files found."});
}

TEST(SampleLibrary, FileAddedAfterTheIndexIsFoundByItsExactName) {
    TempDir dir;
    CapturingLog log;
    SampleLibrary library(dir.path(), log);
    EXPECT_FALSE(library.loadSample("late", kCanonicalFormat).has_value());

    writeSoundFile(dir.path() / "Sounds" / "late.wav", {}, std::vector<float>(10, 0.1F));

    EXPECT_TRUE(library.loadSample("late", kCanonicalFormat).has_value());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Purlo] Sound index: 0 wav files found."});
}

TEST(SampleLibrary, NameThatWouldLeaveTheResourceDirectoryIsNotLookedUp) {
    TempDir dir;
    writeSoundFile(dir.path() / "outside.wav", {}, std::vector<float>(10, 0.1F));
    CapturingLog log;
    SampleLibrary library(dir.path() / "res", log);
    std::filesystem::create_directories(dir.path() / "res" / "Sounds");

    EXPECT_FALSE(library.loadSample("../outside", kCanonicalFormat).has_value());
    EXPECT_FALSE(library.loadSample("../../outside", kCanonicalFormat).has_value());
    EXPECT_FALSE(
        library.loadSample((dir.path() / "outside").string(), kCanonicalFormat).has_value());
}

TEST(SampleLibrary, BrokenFilesAreReportedMissingAndTheBatchGoesOn) {
    TempDir dir;
    const std::filesystem::path sounds = dir.path() / "Sounds";
    writeSoundFile(sounds / "good_a.wav", {}, std::vector<float>(64, 0.5F));
    writeSoundFile(sounds / "good_b.wav", {44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                   sineFrames(441, 44100, 500, {0.3, 0.3}));
    writeSoundFile(sounds / "empty_data.wav", {}, {});
    writeBytes(sounds / "zero_bytes.wav", "");
    writeBytes(sounds / "text.wav", "This is a text file, not a sound.\n");
    writeSoundFile(dir.path() / "scratch.wav", {44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                   sineFrames(441, 44100, 500, {0.3}));
    writeBytes(sounds / "cut_in_header.wav",
               test::readBytes(dir.path() / "scratch.wav").substr(0, 30));
    // A compressed stream cut in half: its header promises more frames than decode.
    writeSoundFile(dir.path() / "scratch.flac", {48000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                   sineFrames(48000, 48000, 440, {0.5}));
    const std::string flac = test::readBytes(dir.path() / "scratch.flac");
    writeBytes(sounds / "cut_in_data.wav", flac.substr(0, flac.size() / 2));
    std::filesystem::remove(dir.path() / "scratch.wav");
    std::filesystem::remove(dir.path() / "scratch.flac");
    CapturingLog log;
    SampleLibrary library(dir.path(), log);
    MapCache cache;
    const std::vector<std::string_view> names{"zero_bytes",  "good_a",      "text",
                                              "empty_data",  "not_shipped", "cut_in_header",
                                              "cut_in_data", "good_b"};

    library.preload(names, cache);

    EXPECT_EQ(cache.buffers.size(), 2U);
    EXPECT_EQ(cache.buffers.at("good_a").frameLength, 64U);
    EXPECT_NEAR(peakOf(cache.buffers.at("good_b").channels[0]), 0.3F, 0.02F);
    // Each refused name: its reason (the start of it, where libsndfile words the rest), then
    // the missing line.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"zero_bytes", "not a readable sound file ("},
        {"text", "not a readable sound file ("},
        {"empty_data", "holds no sound (0 frames)."},
        {"not_shipped", "no such file in the resources."},
        {"cut_in_header", "not a readable sound file ("},
        {"cut_in_data", "truncated (20480 of 48000 frames decode)."}};
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1 + 2 * refused.size());
    EXPECT_EQ(lines[0], "[Purlo] Sound index: 7 wav files found.");
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const auto& [name, reason] = refused[i];
        EXPECT_TRUE(lines[1 + 2 * i].starts_with(refusedLine(name, reason))) << lines[1 + 2 * i];
        EXPECT_EQ(lines[2 + 2 * i], missingLine(name));
    }
}

TEST(SampleLibrary, SamplesPastALimitAreRefusedWithTheirReasonBeforeAllocating) {
    TempDir dir;
    const std::filesystem::path sounds = dir.path() / "Sounds";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // A 10 kB file at 200 Hz would ask the resampler for 240 times its length; 31 s at 8 kHz is
    // a quarter megabyte but longer than any interface sound; 64 channels are a recording
    // studio's, not a click's.
    const std::vector<Case> cases{
        {"absurd_rate", eightBitWav(200, 1, 10000),
         "unusable sample rate 200 Hz (1000 to 768000 accepted)."},
        {"too_fast", eightBitWav(1'000'000, 1, 100),
         "unusable sample rate 1000000 Hz (1000 to 768000 accepted)."},
        {"too_long", eightBitWav(8000, 1, 31 * 8000), "too long (31 s; at most 30 s)."},
        {"many_channels", eightBitWav(48000, 64, 100),
         "unusable channel count 64 (1 to 16 accepted)."},
        {"at_the_limits", eightBitWav(8000, 16, 30 * 8000), nullptr},
    };
    std::vector<std::string_view> names;
    for (const Case& c : cases) {
        writeBytes(sounds / (std::string(c.name) + ".wav"), c.bytes);
        names.emplace_back(c.name);
    }
    // Past 32 MiB on disk: refused by its size before it is opened (the file is sparse).
    writeBytes(sounds / "huge.wav", eightBitWav(48000, 1, 100));
    std::filesystem::resize_file(sounds / "huge.wav", (32u << 20) + 1);
    names.emplace_back("huge");
    CapturingLog log;
    SampleLibrary library(dir.path(), log);
    MapCache cache;

    library.preload(names, cache);

    for (const Case& c : cases) {
        const bool refused = c.reason != nullptr;
        EXPECT_EQ(cache.buffers.count(c.name), refused ? 0U : 1U) << c.name;
        if (refused) {
            EXPECT_TRUE(log.contains(refusedLine(c.name, c.reason))) << c.name;
            EXPECT_TRUE(log.contains(missingLine(c.name))) << c.name;
        }
    }
    EXPECT_EQ(cache.buffers.at("at_the_limits").frameLength, 30U * 48000U);
    EXPECT_TRUE(
        log.contains(refusedLine("huge", "file too large (33554433 bytes; at most 32 MiB).")));
    EXPECT_TRUE(log.contains(missingLine("huge")));
}

TEST(SampleLibrary, PreloadLoadsEachNameOnceAndSkipsWhatIsCached) {
    TempDir dir;
    writeSoundFile(dir.path() / "once.wav", {}, std::vector<float>(20, 0.5F));
    CapturingLog log;
    SampleLibrary library(dir.path(), log);
    MapCache cache;
    cache.store("__tick_crisp", PcmBuffer::make(kCanonicalFormat, 5));
    cache.stores = 0;
    const std::vector<std::string_view> names{"once", "once", "__tick_crisp"};

    library.preload(names, cache);
    library.preload(names, cache);

    EXPECT_EQ(cache.stores, 1);
    EXPECT_EQ(cache.buffers.at("__tick_crisp").frameCapacity, 5U);
    EXPECT_EQ(log.lines().size(), 1U); // the index line only: nothing was reported missing
}

TEST(CanonicalConversion, ImpossibleFormatsGiveNoneWithoutALogLine) {
    CapturingLog log;
    PcmBuffer zeroRate = PcmBuffer::make({0.0, 1}, 10);
    zeroRate.frameLength = 10;
    PcmBuffer stereo = PcmBuffer::make({44100.0, 2}, 10);
    stereo.frameLength = 10;

    EXPECT_FALSE(convertToCanonical(zeroRate, kCanonicalFormat, log).has_value());
    EXPECT_FALSE(convertToCanonical(stereo, {48000.0, 3}, log).has_value());
    EXPECT_TRUE(log.lines().empty());
}

// The loader refuses such rates before converting; the converter still reports a resampler
// error itself: 100 Hz → 48 kHz is a ratio of 480, beyond what libsamplerate accepts.
TEST(CanonicalConversion, ResamplerErrorLogsTheConvertFailedLine) {
    CapturingLog log;
    PcmBuffer tooSlow = PcmBuffer::make({100.0, 1}, 50);
    tooSlow.frameLength = 50;

    EXPECT_FALSE(convertToCanonical(tooSlow, kCanonicalFormat, log).has_value());

    ASSERT_EQ(log.lines().size(), 1U);
    const std::string prefix = "[Purlo] Sample convert failed: ";
    EXPECT_TRUE(log.lines()[0].starts_with(prefix)) << log.lines()[0];
    EXPECT_GT(log.lines()[0].size(), prefix.size());
}

} // namespace
} // namespace kivo
