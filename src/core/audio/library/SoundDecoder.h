#pragma once

// Decoding of sample files with libsndfile: any container and encoding it reads (8/16/24/32-bit
// integer, float, any rate and channel count) into a PcmBuffer in the file's own rate and
// channel count. Callable from any thread; no shared state.

#include "core/audio/library/PcmBuffer.h"
#include "core/util/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kivo {

// What one decode may cost; the defaults are the shipped samples' limits of SampleLimits.h.
struct DecodeLimits {
    std::uintmax_t maxFileBytes;
    double maxSeconds;
    std::int64_t maxDecodedSamples; // frames × channels
};
DecodeLimits sampleDecodeLimits();

// Refused when the file cannot be opened or decoded, holds no frames, is past a limit of
// SampleLimits.h (file size, length, rate, channels), or yields fewer frames than its header
// reports; the refusal says why in a few words ("too long (40 s; at most 30 s)"). Every size is
// checked before anything is allocated for the sound.
Result<PcmBuffer> decodeSoundFile(const std::filesystem::path& path);
// The same with other limits (sound packs).
Result<PcmBuffer> decodeSoundFile(const std::filesystem::path& path, const DecodeLimits& limits);

// What a sound file's header says, read without decoding any sound.
struct SoundHeader {
    std::int64_t frames = 0;
    int sampleRate = 0; // Hz
    int channels = 0;
    // Length in seconds at the file's own rate.
    double seconds() const { return static_cast<double>(frames) / sampleRate; }
};

// Refused when the file cannot be opened as sound or its header is past a limit (the checks
// decodeSoundFile makes before it decodes), saying why as there. A file whose header passes may
// still fail to decode (a truncated file).
Result<SoundHeader> readSoundHeader(const std::filesystem::path& path, const DecodeLimits& limits);

// The same for a file image held in memory (read through libsndfile's virtual I/O).
Result<PcmBuffer> decodeSoundBytes(std::span<const std::byte> bytes);

} // namespace kivo
