#pragma once

// What an import found out about a pack, kept in the pack's folder beside its files
// (kImportRecordName): its level (PackLevel.h) and the warnings its check gave. The sound-pack
// loader takes the level from it instead of measuring the pack again at every selection, and
// the settings window shows the warnings. A folder without a record (imported by an older
// Kivo), or with one that does not read, is measured when it is loaded and shows no warnings.
//
// Threads: any (files only, no shared state).

#include "core/soundpack/PackLevel.h"
#include "core/soundpack/PackNames.h"
#include "core/util/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// A name no pack may use for a file of its own (isSafePackFileName refuses it), so the record
// can never overwrite or stand in for one of the pack's sounds.
inline constexpr std::string_view kImportRecordName = kReservedPackFileName;

struct PackImportRecord {
    PackLevel level;
    std::size_t problems = 0;          // how many warnings the check gave
    std::vector<std::string> warnings; // the first of them (at most 64), one line each
    friend bool operator==(const PackImportRecord&, const PackImportRecord&) = default;
};

// Writes the record into `folder` (a staging folder of the import).
Result<void> writePackImportRecord(const std::filesystem::path& folder,
                                   const PackImportRecord& record);
// The record of `folder`, or none when it is missing, not a regular file (a link is not
// followed), larger than 64 KiB, or not a record of this version.
std::optional<PackImportRecord> readPackImportRecord(const std::filesystem::path& folder);

} // namespace kivo
