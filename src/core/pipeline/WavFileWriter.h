#pragma once

#include "core/util/Result.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace kivo {

// The most sample bytes a plain WAV file may hold: its sizes are 32-bit, so the whole file must
// stay below 4 GiB; the margin covers the header chunks.
inline constexpr std::uint64_t kWavDataLimitBytes = 0xFFFFFFFFULL - 1024 * 1024;

enum class WavContainer : std::uint8_t {
    wav,  // RIFF/WAVE, read everywhere; up to kWavDataLimitBytes of samples
    rf64, // the 64-bit form of the same format (EBU Tech 3306), for longer renders
};

// The container for a 32-bit float file of `frames` frames of `channels` samples: WAV while it
// fits.
WavContainer wavContainerFor(std::uint64_t frames, int channels = 1);

// Streams 32-bit float samples (mono, or frames interleaved across channels) into a WAV file
// at a fixed rate. The header is the standard one for float samples: a WAVE_FORMAT_IEEE_FLOAT
// "fmt " chunk of 18 bytes whose extension size (cbSize) is 0, a "fact" chunk with the frame
// count, then "data" (RF64: a "ds64" chunk first, with the 64-bit sizes). libsndfile writes
// that format tag with a 16-byte "fmt " chunk, which readers such as sox warn about, so the
// header is written here. The file holds nothing that changes from run to run, so the same
// samples give the same bytes; the samples are stored as they are given, little-endian.
//
// Threads: one thread at a time.
class WavFileWriter {
public:
    // `dataLimitBytes` bounds what a plain WAV may take (tests lower it).
    explicit WavFileWriter(std::uint64_t dataLimitBytes = kWavDataLimitBytes)
        : dataLimitBytes_(dataLimitBytes) {}
    ~WavFileWriter(); // closes the file (completing its header)
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates or replaces `path` for `channels` interleaved channels (1 or more); a failure says
    // why it cannot be written. The file must be seekable: its sizes are written last.
    Result<void> open(const std::filesystem::path& path, int sampleRate,
                      WavContainer container = WavContainer::wav, int channels = 1);
    // Appends the samples, whole frames (a multiple of the channel count). Fails when the write
    // failed, or when a plain WAV would pass its size limit (nothing of these samples is written
    // then).
    Result<void> write(std::span<const float> samples);
    // Completes the header and closes.
    Result<void> close();

private:
    Result<void> writeHeader();

    std::FILE* file_ = nullptr;
    std::uint64_t samplesWritten_ = 0;
    int sampleRate_ = 0;
    int channels_ = 1;
    std::uint64_t dataLimitBytes_;
    WavContainer container_ = WavContainer::wav;
    bool failed_ = false; // a write failed: close() reports it instead of completing the header
};

} // namespace kivo
