#pragma once

// The names a pack may use for its files: relative, inside the pack's folder, portable.

#include <string_view>

namespace kivo {

// True for a relative name of one or more components separated by '/', none of them empty,
// "." or "..", with no backslash, no NUL or other control character, no leading '/', and at
// most the name-length limit. Such a name cannot leave the folder it is resolved against
// (symbolic links are refused separately, where files are opened). kReservedPackFileName is
// not one either: Kivo keeps its own record of the import under it (PackImportRecord.h).
bool isSafePackFileName(std::string_view name);
inline constexpr std::string_view kReservedPackFileName = ".kivo-import.json";

// True for a pack id usable as one folder name: 1 to 64 of [A-Za-z0-9._-], not starting with '.'.
bool isValidPackId(std::string_view id);

} // namespace kivo
