#pragma once

// The index of the shipped WAV samples: sample name → file, over the top level of the resource
// directory and its "Sounds" subdirectory. Built once and never refreshed; read-only after
// construction, so any thread may query it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

class BundleSoundIndex {
public:
    // Lists "*.wav" (exact, case-sensitive extension) regular files of `resourceDir` and then of
    // `resourceDir`/Sounds, each directory in file-name order. The key is the file name without
    // ".wav"; the first file seen under a key wins, so the top level beats "Sounds". A directory
    // that is missing or unreadable contributes nothing.
    explicit BundleSoundIndex(const std::filesystem::path& resourceDir);

    std::optional<std::filesystem::path> find(std::string_view sampleName) const;
    std::size_t size() const { return files_.size(); }

private:
    std::map<std::string, std::filesystem::path, std::less<>> files_;
};

} // namespace kivo
