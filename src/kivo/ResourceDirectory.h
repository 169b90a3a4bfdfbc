#pragma once

#include "core/util/Result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kivo::cli {

// Where the samples and the demo trace live. Looked up, in this order: the directory given
// with --resources; ../share/kivo next to the executable (installed layout, which the build
// tree mirrors); the source tree's resources/ when the executable runs from its build tree.
// A failure's reason is one line for the command's output.
Result<std::filesystem::path> findResourceDirectory(const std::filesystem::path& executable,
                                                    const std::optional<std::string>& given);

} // namespace kivo::cli
