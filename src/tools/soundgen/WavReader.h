#pragma once

// Reads a WAV file's first channel as floats, for the reports that measure shipped files.

#include <filesystem>
#include <optional>
#include <vector>

namespace kivo::soundgen {

// None when the file cannot be opened as a sound file.
std::optional<std::vector<float>> readMonoWav(const std::filesystem::path& path);

} // namespace kivo::soundgen
