#pragma once

// Writes one 48 kHz mono 16-bit PCM WAV file. The samples are already on 16-bit steps
// (Levelling), so the bytes depend on nothing but the samples.

#include <filesystem>
#include <string>
#include <vector>

namespace kivo::soundgen {

// False, with `error` filled, when the file cannot be written.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples,
              std::string& error);

} // namespace kivo::soundgen
