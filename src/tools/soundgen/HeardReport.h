#pragma once

// What a listener hears in the typing and mouse files (analysis/ListenerMeasures.h) as text:
// one line per file, then each family's median beside its target and the real distribution,
// for the contact sheet and for people comparing our sounds with real switches.

#include <cstdio>
#include <filesystem>

namespace kivo::soundgen {

// Reads the 22 typing files and the 32 mouse files from `dir` and writes the tables to `out`.
// False when a file is missing or unreadable, or a family misses a target.
bool printHeardReport(const std::filesystem::path& dir, std::FILE* out);

} // namespace kivo::soundgen
