#pragma once

// Unpacks a .zip into an empty folder of ours, entry by entry with libarchive. Every entry is
// checked before anything of it is written: its name must stay inside the folder (no "..", no
// absolute name, no backslash), it must be a regular file or a folder (a link entry refuses
// the archive), and sizes are counted as the bytes arrive (per file and in total, the pack
// limits), never taken from the entry's header. Any thread; no shared state.

#include "core/soundpack/PackFolder.h"

#include <filesystem>

namespace kivo {

// A refusal names the entry (or the archive's own name) and the reason (packRefusal). On a
// refusal the folder may hold part of the archive: the caller removes it.
Result<void> unpackZip(const std::filesystem::path& archive, const std::filesystem::path& into);

} // namespace kivo
