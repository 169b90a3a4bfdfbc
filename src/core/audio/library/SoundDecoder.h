#pragma once

// Decoding of sample files with libsndfile: any container and encoding it reads (8/16/24/32-bit
// integer, float, any rate and channel count) into a PcmBuffer in the file's own rate and
// channel count. Callable from any thread; no shared state.

#include "core/audio/library/PcmBuffer.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

namespace kivo {

// None when the file cannot be opened or decoded, holds no frames, holds more frames than an
// unsigned 32-bit count, or yields fewer frames than its header reports.
std::optional<PcmBuffer> decodeSoundFile(const std::filesystem::path& path);

// The same for a file image held in memory (read through libsndfile's virtual I/O).
std::optional<PcmBuffer> decodeSoundBytes(std::span<const std::byte> bytes);

} // namespace kivo
