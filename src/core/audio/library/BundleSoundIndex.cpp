#include "core/audio/library/BundleSoundIndex.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace kivo {

namespace {

std::vector<std::filesystem::path> wavFilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    std::filesystem::directory_iterator it(dir, error);
    if (error) {
        return found;
    }
    for (const std::filesystem::directory_entry& entry : it) {
        std::error_code typeError;
        if (entry.path().extension() == ".wav" && entry.is_regular_file(typeError)) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return found;
}

} // namespace

BundleSoundIndex::BundleSoundIndex(const std::filesystem::path& resourceDir) {
    for (const auto& dir : {resourceDir, resourceDir / "Sounds"}) {
        for (const std::filesystem::path& file : wavFilesIn(dir)) {
            files_.try_emplace(file.stem().string(), file);
        }
    }
}

std::optional<std::filesystem::path> BundleSoundIndex::find(std::string_view sampleName) const {
    const auto it = files_.find(sampleName);
    if (it == files_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace kivo
