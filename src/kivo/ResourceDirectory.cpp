#include "kivo/ResourceDirectory.h"

#include <system_error>

namespace kivo::cli {

namespace {

bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// True when `path` lies inside `folder` (both made absolute and normal first).
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code error;
    const auto a = std::filesystem::weakly_canonical(path, error);
    const auto b = std::filesystem::weakly_canonical(folder, error);
    const auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

} // namespace

Result<std::filesystem::path> findResourceDirectory(const std::filesystem::path& executable,
                                                    const std::optional<std::string>& given) {
    if (given.has_value()) {
        if (!isDirectory(*given)) {
            return fail("resource directory '" + *given + "' does not exist");
        }
        return std::filesystem::path(*given);
    }
    const auto installed = executable.parent_path() / ".." / "share" / "kivo";
    if (isDirectory(installed)) {
        return installed.lexically_normal();
    }
    const std::filesystem::path sourceTree = KIVO_SOURCE_RESOURCE_DIR;
    if (isInside(executable, KIVO_BUILD_TREE_DIR) && isDirectory(sourceTree)) {
        return sourceTree;
    }
    return fail("no resource directory found (looked for " + installed.lexically_normal().string() +
                "); use --resources DIR");
}

} // namespace kivo::cli
