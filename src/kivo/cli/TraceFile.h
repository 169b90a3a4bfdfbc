#pragma once

#include "core/trace/TraceEvent.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

namespace kivo::cli {

// Reads and checks a whole trace file before anything plays. On failure writes one line to
// `err` ("kivo: FILE:LINE: reason", or why the file could not be read) and sets `exitStatus`.
std::optional<std::vector<TraceEvent>> loadTraceFile(const std::filesystem::path& path,
                                                     std::ostream& err, int& exitStatus);

} // namespace kivo::cli
