#pragma once

// Files of the feed-signing tool: reading a whole file, creating the secret key file (owner
// read/write only, never over an existing file) and writing a signature atomically.

#include "core/util/Result.h"

#include <string>

namespace kivo::signfeed {

// The file's bytes, or why it cannot be read.
Result<std::string> readWholeFile(const std::string& path);

// Creates `path` with mode 0600; fails if it exists.
Result<void> createPrivateFile(const std::string& path, const std::string& content);

// Writes `content` to a temporary file beside `path` and renames it over `path`.
Result<void> replaceFile(const std::string& path, const std::string& content);

} // namespace kivo::signfeed
