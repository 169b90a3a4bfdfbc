#pragma once

#include "core/util/Result.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kivo::cli {

// An output file that replaces what stood at its path only once it is complete. It is written
// to a temporary file beside the target (same directory, so the rename cannot cross file
// systems) and renamed over the target by commit(); dropped or destroyed without a commit, the
// temporary file is removed and the old file is left exactly as it was. An existing target
// keeps its permission bits (and its owner and group where the process may set them); a new
// one gets 0666 less the umask, or 0600 when private.
//
// A target that exists and is not a regular file (/dev/null, a FIFO) is written in place: it
// cannot be replaced and has no content to lose.
//
// Threads: one thread at a time; removeUnfinishedReplacementFiles() from any.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile(); // discards an uncommitted file
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the temporary file; a failure gives the reason (strerror text).
    Result<void> create(const std::filesystem::path& target, bool privateMode);
    // Where to write: the temporary file (or the target itself when written in place).
    const std::filesystem::path& writePath() const { return writePath_; }
    // Flushes the written file to disk and renames it over the target.
    Result<void> commit();
    // Removes the temporary file; the target is untouched.
    void discard();

private:
    std::filesystem::path target_;
    std::filesystem::path writePath_;
    bool inPlace_ = false;
    bool pending_ = false; // a temporary file exists and was neither committed nor discarded
};

// Removes every temporary file that is neither committed nor discarded, for a process about to
// end at once (a second stop signal), which runs no destructor. The targets are untouched.
void removeUnfinishedReplacementFiles();

// What a path names, for telling whether two command-line paths are the same file: the device
// and inode of an existing file, or of the directory a file would be created in plus its name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string newName; // empty for an existing file
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of `path` (links followed); nothing when neither it nor its directory exists.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

// A file named on the command line, and the option that named it ("--render", "the trace").
struct NamedPath {
    std::string role;
    std::filesystem::path path;
};

// Success when the paths name different files; otherwise the first two that name the same file,
// as a one-line reason.
Result<void> requireDistinctFiles(const std::vector<NamedPath>& paths);

} // namespace kivo::cli
