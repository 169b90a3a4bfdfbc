#pragma once

// Writes one 48 kHz mono 16-bit PCM WAV file. The samples are already on 16-bit steps
// (Levelling), so the bytes depend on nothing but the samples.

#include "core/util/Result.h"

#include <filesystem>
#include <vector>

namespace kivo::soundgen {

// Fails, saying why, when the file cannot be written.
Result<void> writeWav(const std::filesystem::path& path, const std::vector<float>& samples);

} // namespace kivo::soundgen
