#pragma once

// Files of the feed-signing tool: reading a whole file, creating the secret key file (owner
// read/write only, never over an existing file) and writing a signature atomically.

#include <optional>
#include <string>

namespace kivo::signfeed {

// The file's bytes, or nullopt with `error` set.
std::optional<std::string> readWholeFile(const std::string& path, std::string& error);

// Creates `path` with mode 0600; fails if it exists. False with `error` set on failure.
bool createPrivateFile(const std::string& path, const std::string& content, std::string& error);

// Writes `content` to a temporary file beside `path` and renames it over `path`.
bool replaceFile(const std::string& path, const std::string& content, std::string& error);

} // namespace kivo::signfeed
