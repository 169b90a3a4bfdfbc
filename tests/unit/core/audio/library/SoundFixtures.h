#pragma once

// Small sound files written by the tests themselves into a private temporary directory.

#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::test {

struct WavSpec {
    int sampleRate = 48000;
    int channels = 1;
    int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
};

// Writes interleaved frames with libsndfile; fails the test when the file cannot be written.
inline void writeSoundFile(const std::filesystem::path& path, WavSpec format,
                           const std::vector<float>& interleaved) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = format.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr) << " writing " << path;
    const auto frames =
        static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(format.channels));
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), frames), frames);
    sf_close(file);
}

// `frames` frames of a sine at `hz`, channel c with amplitude amplitudes[c], interleaved.
inline std::vector<float> sineFrames(int frames, double rate, double hz,
                                     const std::vector<double>& amplitudes) {
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(frames) * amplitudes.size());
    for (int i = 0; i < frames; ++i) {
        const double phase = std::sin(2.0 * std::numbers::pi * hz * i / rate);
        for (double a : amplitudes) {
            out.push_back(static_cast<float>(a * phase));
        }
    }
    return out;
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline float peakOf(const std::vector<float>& samples, std::size_t from = 0,
                    std::size_t to = SIZE_MAX) {
    float peak = 0.0F;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        peak = std::max(peak, std::abs(samples[i]));
    }
    return peak;
}

} // namespace kivo::test
