#pragma once

// The private folders an import, a check or a removal works in, beside the packs folder (or in
// the temporary directory for a check), and the clean-up of those an ended process left.
//
// Each is made (mkdir, mode 0700) under a name that says who owns it:
//     .pack-<kind>-<boot>-<pid>-XXXXXX     e.g. .pack-import-3f2a9c1e-41873-Qm2xYt
// <boot> is the start of the kernel's boot id, <pid> the owning process. A folder is removed
// by its owner when done (or, for an import, renamed into the packs folder); an owner ended by
// a signal it could not handle (SIGKILL, a crash, a power cut) leaves it, and the next import
// sweeps it: a folder of another boot, or of a process of this boot that no longer exists, is
// abandoned. A folder of a running process is never touched, whatever it is doing. Folders
// named before the owner was recorded (.pack-<kind>-XXXXXX) are swept once an hour old.
//
// Threads: any; the list of this process's unfinished folders is guarded by a lock.

#include <filesystem>
#include <string_view>

namespace kivo {

class StagingFolder {
public:
    // `kind`: "import", "unpack", "remove" or "check".
    StagingFolder(const std::filesystem::path& parent, std::string_view kind);
    ~StagingFolder(); // removes the folder and all it holds, unless released
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // False when the folder could not be made (errno says why).
    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    // The folder now belongs elsewhere (it was renamed into place): it is left as it is.
    void release();

private:
    std::filesystem::path path_;
};

// Removes the abandoned staging folders in `parent` (see above); returns how many.
std::size_t sweepAbandonedStaging(const std::filesystem::path& parent);

// Removes every staging folder of this process that is neither released nor removed yet, for a
// process about to end at once (a second stop signal), which runs no destructor.
void removeUnfinishedStaging();

} // namespace kivo
