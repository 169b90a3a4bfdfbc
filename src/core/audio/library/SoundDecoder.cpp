#include "core/audio/library/SoundDecoder.h"

#include "core/audio/library/SampleLimits.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace kivo {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// Frames read per call: bounds the memory a lying header can make us reserve up front, since
// storage grows only with frames that actually decode.
constexpr sf_count_t kReadChunkFrames = 16384;

// Checks the header against the limits: success when the sound may be decoded.
Result<void> checkHeader(const SF_INFO& info, const DecodeLimits& limits) {
    using sample_limits::kMaxChannels;
    using sample_limits::kMaxRate;
    using sample_limits::kMinRate;
    const double maxSeconds = limits.maxSeconds;
    const std::int64_t maxDecodedSamples = limits.maxDecodedSamples;
    if (info.channels < 1 || info.channels > kMaxChannels) {
        return fail("unusable channel count " + std::to_string(info.channels) + " (1 to " +
                    std::to_string(kMaxChannels) + " accepted)");
    }
    if (info.samplerate < kMinRate || info.samplerate > kMaxRate) {
        return fail("unusable sample rate " + std::to_string(info.samplerate) + " Hz (" +
                    std::to_string(kMinRate) + " to " + std::to_string(kMaxRate) + " accepted)");
    }
    if (info.frames < 1) {
        return fail("holds no sound (0 frames)");
    }
    const double seconds = static_cast<double>(info.frames) / info.samplerate;
    if (seconds > maxSeconds) {
        return fail("too long (" + std::to_string(static_cast<long long>(seconds)) +
                    " s; at most " + std::to_string(static_cast<int>(maxSeconds)) + " s)");
    }
    if (info.frames > maxDecodedSamples / info.channels) {
        return fail("too large to decode (" + std::to_string(info.frames) + " frames of " +
                    std::to_string(info.channels) + " channels)");
    }
    return {};
}

Result<PcmBuffer> decodeOpened(SNDFILE* file, const SF_INFO& info, const DecodeLimits& limits) {
    if (auto header = checkHeader(info, limits); !header) {
        return fail(header.error());
    }
    const auto channels = static_cast<std::size_t>(info.channels);
    const sf_count_t expected = info.frames;

    std::vector<float> interleaved;
    sf_count_t total = 0;
    while (total < expected) {
        const sf_count_t want = std::min(kReadChunkFrames, expected - total);
        interleaved.resize(static_cast<std::size_t>(total + want) * channels);
        const sf_count_t got = sf_readf_float(
            file, interleaved.data() + static_cast<std::size_t>(total) * channels, want);
        if (got <= 0) {
            break;
        }
        total += got;
    }
    if (total != expected) {
        return fail("truncated (" + std::to_string(total) + " of " + std::to_string(expected) +
                    " frames decode)");
    }

    const auto frames = static_cast<std::uint32_t>(total);
    PcmBuffer buffer = PcmBuffer::make(
        {static_cast<double>(info.samplerate), static_cast<std::uint32_t>(channels)}, frames);
    buffer.frameLength = frames;
    for (std::size_t c = 0; c < channels; ++c) {
        float* out = buffer.channels[c].data();
        for (std::uint32_t i = 0; i < frames; ++i) {
            out[i] = interleaved[i * channels + c];
        }
    }
    return buffer;
}

// libsndfile virtual I/O over a read-only byte span.
struct MemoryFile {
    std::span<const std::byte> bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* memory = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(memory->bytes.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = memory->position;
    } else if (whence == SEEK_END) {
        base = size;
    }
    const sf_count_t target = base + offset;
    if (target < 0 || target > size) {
        return -1;
    }
    memory->position = target;
    return target;
}

sf_count_t memoryRead(void* destination, sf_count_t count, void* user) {
    auto* memory = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(memory->bytes.size());
    const sf_count_t n =
        std::clamp<sf_count_t>(size - memory->position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) {
        std::memcpy(destination, memory->bytes.data() + memory->position,
                    static_cast<std::size_t>(n));
    }
    memory->position += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

Failure tooLarge(std::uintmax_t bytes, std::uintmax_t limit) {
    return fail("file too large (" + std::to_string(bytes) + " bytes; at most " +
                std::to_string(limit >> 20) + " MiB)");
}

std::string notReadable() {
    return std::string("not a readable sound file (") + sf_strerror(nullptr) + ")";
}

} // namespace

DecodeLimits sampleDecodeLimits() {
    return {sample_limits::kMaxFileBytes, sample_limits::kMaxSeconds,
            sample_limits::kMaxDecodedSamples};
}

Result<PcmBuffer> decodeSoundFile(const std::filesystem::path& path) {
    return decodeSoundFile(path, sampleDecodeLimits());
}

namespace {

// `path` opened for reading after checking its size, or why it cannot be.
Result<SndfileHandle> openWithinLimits(const std::filesystem::path& path,
                                       const DecodeLimits& limits, SF_INFO& info) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error) {
        return fail("cannot be read (" + error.message() + ")");
    }
    if (bytes > limits.maxFileBytes) {
        return tooLarge(bytes, limits.maxFileBytes);
    }
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        return fail(notReadable());
    }
    return file;
}

} // namespace

Result<PcmBuffer> decodeSoundFile(const std::filesystem::path& path, const DecodeLimits& limits) {
    SF_INFO info{};
    auto file = openWithinLimits(path, limits, info);
    if (!file) {
        return fail(file.error());
    }
    return decodeOpened(file->get(), info, limits);
}

Result<SoundHeader> readSoundHeader(const std::filesystem::path& path, const DecodeLimits& limits) {
    SF_INFO info{};
    auto file = openWithinLimits(path, limits, info);
    if (!file) {
        return fail(file.error());
    }
    if (auto checked = checkHeader(info, limits); !checked) {
        return fail(checked.error());
    }
    return SoundHeader{info.frames, info.samplerate, info.channels};
}

Result<PcmBuffer> decodeSoundBytes(std::span<const std::byte> bytes) {
    if (bytes.size() > sample_limits::kMaxFileBytes) {
        return tooLarge(bytes.size(), sample_limits::kMaxFileBytes);
    }
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    MemoryFile memory{bytes, 0};
    SF_INFO info{};
    SndfileHandle file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file) {
        return fail(notReadable());
    }
    return decodeOpened(file.get(), info, sampleDecodeLimits());
}

} // namespace kivo
