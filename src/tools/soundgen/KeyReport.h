#pragma once

// The typing files' press measures as text, one line per file and the targets of its family
// beside it, for people comparing takes (the contact sheet shows it next to each spectrogram).

#include <cstdio>
#include <filesystem>

namespace kivo::soundgen {

// Reads the 22 typing files from `dir` and writes the table to `out`. False when a file is
// missing or unreadable (the table then says so on that file's line).
bool printKeyReport(const std::filesystem::path& dir, std::FILE* out);

} // namespace kivo::soundgen
