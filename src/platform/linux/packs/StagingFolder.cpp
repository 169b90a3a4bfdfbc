#include "platform/linux/packs/StagingFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace kivo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = ".pack-";
constexpr std::size_t kBootChars = 8;
constexpr std::size_t kRandomChars = 6; // the random end of a name
// A folder named before its owner was recorded is taken as abandoned once this old.
constexpr std::time_t kLegacyAgeSeconds = 3600;

// The first hex digits of this boot's id; "00000000" where the kernel gives none.
const std::string& bootTag() {
    static const std::string tag = [] {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string id;
        std::getline(in, id);
        std::string hex;
        for (const char c : id) {
            if (std::isxdigit(static_cast<unsigned char>(c)) != 0 && hex.size() < kBootChars) {
                hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        return hex.size() == kBootChars ? hex : std::string(kBootChars, '0');
    }();
    return tag;
}

struct Unfinished {
    std::mutex lock;
    std::vector<fs::path> paths;
};

Unfinished& unfinished() {
    static Unfinished folders;
    return folders;
}

void forget(const fs::path& path) {
    auto& folders = unfinished();
    const std::lock_guard guard(folders.lock);
    std::erase(folders.paths, path);
}

bool isKind(std::string_view kind) {
    return kind == "import" || kind == "unpack" || kind == "remove" || kind == "check";
}

bool allOf(std::string_view text, int (*test)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
        return test(static_cast<unsigned char>(c)) != 0;
    });
}

// Whether `path`, a folder of this user's, is a staging folder whose owner is gone.
bool isAbandoned(const fs::path& path, const struct stat& info) {
    const std::string fileName = path.filename().string();
    std::string_view name = fileName;
    if (!name.starts_with(kPrefix)) {
        return false;
    }
    name.remove_prefix(kPrefix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || !isKind(name.substr(0, dash))) {
        return false;
    }
    const std::string_view rest = name.substr(dash + 1);
    if (rest.size() == kRandomChars && allOf(rest, std::isalnum)) {
        return std::time(nullptr) - info.st_mtime >= kLegacyAgeSeconds;
    }
    // <boot>-<pid>-XXXXXX
    const auto pidEnd = rest.rfind('-');
    if (rest.size() < kBootChars + 1 || rest[kBootChars] != '-' || pidEnd == std::string::npos ||
        pidEnd <= kBootChars || rest.size() - pidEnd - 1 != kRandomChars) {
        return false;
    }
    const std::string_view boot = rest.substr(0, kBootChars);
    const std::string_view pidText = rest.substr(kBootChars + 1, pidEnd - kBootChars - 1);
    pid_t pid = 0;
    if (!allOf(boot, std::isxdigit) || !allOf(pidText, std::isdigit) ||
        std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid).ec != std::errc() ||
        pid <= 0) {
        return false;
    }
    if (boot != bootTag()) {
        return true; // made before the last boot: its owner is gone
    }
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

StagingFolder::StagingFolder(const fs::path& parent, std::string_view kind) {
    // Named and listed as unfinished before it exists (mkdtemp would make it first), so that a
    // second stop signal finds every folder there is.
    const std::string stem = std::string(kPrefix) + std::string(kind) + "-" + bootTag() + "-" +
                             std::to_string(::getpid()) + "-";
    constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        for (std::size_t i = 0; i < kRandomChars; ++i) {
            name += kLetters[random() % kLetters.size()];
        }
        const fs::path path = parent / name;
        {
            auto& folders = unfinished();
            const std::lock_guard guard(folders.lock);
            folders.paths.push_back(path);
        }
        if (::mkdir(path.c_str(), 0700) == 0) {
            path_ = path;
            return;
        }
        const int error = errno;
        forget(path);
        errno = error;
        if (error != EEXIST) {
            return;
        }
    }
}

StagingFolder::~StagingFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        forget(path_);
    }
}

void StagingFolder::release() {
    forget(path_);
    path_.clear();
}

std::size_t sweepAbandonedStaging(const fs::path& parent) {
    std::size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        struct stat info {};
        if (!it->path().filename().string().starts_with(kPrefix) ||
            ::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::getuid() || !isAbandoned(it->path(), info)) {
            continue;
        }
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
        removed += ignored ? 0 : 1;
    }
    return removed;
}

void removeUnfinishedStaging() {
    auto& folders = unfinished();
    const std::lock_guard guard(folders.lock);
    for (const auto& path : folders.paths) {
        // Renamed away first: the thread still copying into it can then add nothing (its paths
        // name a folder that is gone), and what is left should this process end mid-way keeps
        // the owner's name for the next import's sweep.
        std::string doomed = path.string();
        doomed.replace(doomed.size() - kRandomChars, kRandomChars, "ended0");
        std::error_code ignored;
        const bool renamed = ::rename(path.c_str(), doomed.c_str()) == 0;
        fs::remove_all(renamed ? fs::path(doomed) : path, ignored);
    }
    folders.paths.clear();
}

} // namespace kivo
