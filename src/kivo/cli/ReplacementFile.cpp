#include "kivo/cli/ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

namespace kivo::cli {

namespace {

std::string lastError() {
    return std::strerror(errno);
}

// The umask cannot be read without setting it; the command line is single-threaded here.
mode_t defaultMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Flushes a written file's data to disk so that the rename never publishes an empty file
// after a crash.
bool syncFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// The temporary files of every ReplacementFile not yet committed or discarded, so that a
// process ending at once can still remove them.
struct UnfinishedFiles {
    std::mutex lock;
    std::vector<std::string> paths; // guarded by lock
};

UnfinishedFiles& unfinishedFiles() {
    static UnfinishedFiles files;
    return files;
}

void track(const std::string& path) {
    auto& files = unfinishedFiles();
    const std::lock_guard guard(files.lock);
    files.paths.push_back(path);
}

void untrack(const std::string& path) {
    auto& files = unfinishedFiles();
    const std::lock_guard guard(files.lock);
    std::erase(files.paths, path);
}

} // namespace

void removeUnfinishedReplacementFiles() {
    auto& files = unfinishedFiles();
    const std::lock_guard guard(files.lock);
    for (const auto& path : files.paths) {
        ::unlink(path.c_str());
    }
    files.paths.clear();
}

ReplacementFile::~ReplacementFile() {
    discard();
}

Result<void> ReplacementFile::create(const std::filesystem::path& target, bool privateMode) {
    discard();
    std::error_code ignored;
    // A link to an existing file: replace the file it points to and keep the link.
    std::filesystem::path resolved = target;
    if (std::filesystem::is_symlink(target, ignored)) {
        const auto canonical = std::filesystem::canonical(target, ignored);
        if (!ignored) {
            resolved = canonical;
        }
    }
    struct stat existing {};
    const bool exists = ::stat(resolved.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return fail("it is a directory");
    }
    target_ = resolved;
    if (exists && !S_ISREG(existing.st_mode)) {
        inPlace_ = true;
        writePath_ = resolved;
        return {};
    }
    inPlace_ = false;
    const std::filesystem::path directory =
        resolved.has_parent_path() ? resolved.parent_path() : std::filesystem::path(".");
    // Appended, not concatenated: GCC 12 at -O3 reports a false -Wrestrict on "." + string.
    std::string name = ".";
    name += resolved.filename().string();
    name += ".kivo-XXXXXX";
    std::string pattern = (directory / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return fail(lastError());
    }
    // An existing target keeps its owner and group where this process may give them (root
    // replacing a user's file); where it may not, the new file is ours, as any file we create.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM) {
        Failure failed = fail(lastError());
        ::close(fd);
        ::unlink(pattern.c_str());
        return failed;
    }
    const mode_t mode = exists ? (existing.st_mode & 07777) : (privateMode ? 0600 : defaultMode());
    if (::fchmod(fd, privateMode ? (mode & 0600) : mode) != 0) {
        Failure failed = fail(lastError());
        ::close(fd);
        ::unlink(pattern.c_str());
        return failed;
    }
    ::close(fd);
    writePath_ = pattern;
    pending_ = true;
    track(pattern);
    return {};
}

Result<void> ReplacementFile::commit() {
    if (inPlace_) {
        return {};
    }
    if (!pending_) {
        return fail("nothing to commit");
    }
    if (!syncFile(writePath_) || ::rename(writePath_.c_str(), target_.c_str()) != 0) {
        Failure failed = fail(lastError());
        discard();
        return failed;
    }
    pending_ = false;
    untrack(writePath_.string());
    return {};
}

void ReplacementFile::discard() {
    if (pending_) {
        ::unlink(writePath_.c_str());
        pending_ = false;
        untrack(writePath_.string());
    }
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return FileIdentity{info.st_dev, info.st_ino, {}};
    }
    const std::filesystem::path directory =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (::stat(directory.c_str(), &info) == 0) {
        return FileIdentity{info.st_dev, info.st_ino, path.filename().string()};
    }
    return std::nullopt;
}

Result<void> requireDistinctFiles(const std::vector<NamedPath>& paths) {
    std::vector<std::optional<FileIdentity>> identities;
    identities.reserve(paths.size());
    for (const auto& named : paths) {
        identities.push_back(identityOf(named.path));
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            if (identities[i].has_value() && identities[i] == identities[j]) {
                return fail(paths[i].role + " and " + paths[j].role + " are the same file (" +
                            paths[j].path.string() + ")");
            }
        }
    }
    return {};
}

} // namespace kivo::cli
