#include "platform/linux/packs/PackStore.h"

#include "core/soundpack/PackImportRecord.h"
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackNames.h"
#include "core/soundpack/PackReaders.h"
#include "platform/linux/packs/StagingFolder.h"
#include "platform/linux/packs/ZipUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace kivo {

namespace fs = std::filesystem;

namespace {

bool isZip(const fs::path& source) {
    std::string ext = source.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".zip";
}

// Copies `name` from `from` into `to` (both pack folders), refusing links on the way and
// reading at most the per-file limit plus one byte. A file that is missing or not a regular file
// is not copied (`skipped`): the check of the staged pack reports it.
Result<void> copyPackFile(const fs::path& from, const fs::path& to, const std::string& name,
                          std::uintmax_t& total, bool* skipped = nullptr) {
    fs::path path = from;
    const fs::path relative(name);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        path /= *part;
        std::error_code error;
        const auto status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::symlink) {
            return packRefusal(name,
                               "is a symbolic link (refused: it could point outside the pack)");
        }
        const bool last = std::next(part) == relative.end();
        const bool missing = error || status.type() == fs::file_type::not_found;
        if (missing || (last ? status.type() != fs::file_type::regular
                             : status.type() != fs::file_type::directory)) {
            if (skipped != nullptr) {
                *skipped = true;
                return {};
            }
            return packRefusal(name, missing || !last ? "missing" : "is not a regular file");
        }
    }
    const int in = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        return packRefusal(name, "cannot be read (" + std::string(strerror(errno)) + ")");
    }
    // The folders below `to` only: `to` itself gone means the import is being ended.
    fs::path folder = to;
    for (const auto& part : relative.parent_path()) {
        folder /= part;
        ::mkdir(folder.c_str(), 0755);
    }
    const int out =
        ::open((to / relative).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return packRefusal(name, "cannot be copied (" + std::string(strerror(errno)) + ")");
    }
    const bool descriptor = name == kPackConfigName || name == kPackProfileName;
    const std::uintmax_t limit =
        descriptor ? pack_limits::kMaxConfigBytes : pack_limits::kMaxFileBytes;
    Result<void> problem;
    std::uintmax_t size = 0;
    char buffer[65536];
    while (problem) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            problem = packRefusal(name, "cannot be read (" + std::string(strerror(errno)) + ")");
            break;
        }
        size += static_cast<std::uintmax_t>(got);
        total += static_cast<std::uintmax_t>(got);
        if (size > limit) {
            problem = packRefusal(name, "too large (more than " + std::to_string(limit >> 20) +
                                            " MiB" + (descriptor ? ")" : " per file)"));
        } else if (total > pack_limits::kMaxTotalBytes) {
            problem = packRefusal(name, "the pack grows past " +
                                            std::to_string(pack_limits::kMaxTotalBytes >> 20) +
                                            " MiB with this file");
        } else if (::write(out, buffer, static_cast<std::size_t>(got)) != got) {
            problem = packRefusal(name, "cannot be copied (" + std::string(strerror(errno)) + ")");
        }
    }
    ::close(in);
    if (::close(out) != 0 && problem) {
        problem = packRefusal(name, "cannot be copied (" + std::string(strerror(errno)) + ")");
    }
    return problem;
}

// The refusal of an import or check that was asked to stop; the caller says why.
constexpr std::string_view kStopped = "stopped before it was complete";

bool stopRequested(const std::function<bool()>& stop) {
    return stop && stop();
}

// Copies the pack's description (config.json or profile.yaml; a scan-code folder has none) and
// exactly the files it names from the pack folder `from` into the empty folder `to`. The files
// named are those of the copied description, so what is checked is what was copied.
Result<void> copyPack(const fs::path& from, const fs::path& to, const std::function<bool()>& stop) {
    auto description = describePackFolder(from);
    if (!description) {
        return fail(description.error());
    }
    std::uintmax_t total = 0;
    if (!description->descriptor.empty()) {
        if (auto copied = copyPackFile(from, to, description->descriptor, total); !copied) {
            return copied;
        }
        description = describePackFolder(to);
        if (!description) {
            return fail(description.error());
        }
    }
    for (const std::string& name : referencedFiles(description->model)) {
        if (stopRequested(stop)) {
            return fail(std::string(kStopped));
        }
        bool skipped = false;
        if (auto copied = copyPackFile(from, to, name, total, &skipped); !copied) {
            return copied;
        }
    }
    return {};
}

// Where the pack sits in an unpacked archive: its top, or its one top-level folder holding a
// pack description of any format.
std::optional<fs::path> packRootOf(const fs::path& unpacked) {
    if (holdsPackDescription(unpacked)) {
        return unpacked;
    }
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(unpacked)) {
        if (entry.is_directory() && !entry.is_symlink() && entry.path().filename() != "__MACOSX" &&
            holdsPackDescription(entry.path())) {
            if (found) {
                return std::nullopt; // two packs in one archive: which one was meant?
            }
            found = entry.path();
        }
    }
    return found;
}

// Stages the pack of `source` (a folder or a .zip, as resolvePackSource gives it) into the
// empty folder `staging` and checks it there.
Result<CheckedPack> stage(const fs::path& source, const fs::path& staging,
                          const fs::path& scratchParent, PackCheck check,
                          const std::function<bool()>& stop) {
    const std::string sourceName = source.filename().string();
    std::error_code error;
    const auto status = fs::status(source, error);
    if (error || status.type() == fs::file_type::not_found) {
        return packRefusal(sourceName, "missing");
    }
    if (status.type() == fs::file_type::directory) {
        if (auto copied = copyPack(source, staging, stop); !copied) {
            return fail(copied.error());
        }
    } else if (status.type() == fs::file_type::regular && isZip(source)) {
        StagingFolder unpacked(scratchParent, "unpack");
        if (!unpacked.ok()) {
            return packRefusal(sourceName,
                               "cannot be unpacked (" + std::string(strerror(errno)) + ")");
        }
        if (auto unzipped = unpackZip(source, unpacked.path()); !unzipped) {
            return fail(unzipped.error());
        }
        const auto root = packRootOf(unpacked.path());
        if (!root) {
            return packRefusal(sourceName, "holds no config.json, profile.yaml or scan-code WAV "
                                           "files at its top or in one top-level folder");
        }
        if (stopRequested(stop)) {
            return fail(std::string(kStopped));
        }
        if (auto copied = copyPack(*root, staging, stop); !copied) {
            return fail(copied.error());
        }
    } else {
        return packRefusal(sourceName, "is neither a pack folder nor a .zip archive");
    }
    if (stopRequested(stop)) {
        return fail(std::string(kStopped));
    }
    return checkPackFolder(staging, check);
}

// The folder name for a pack: its own id when usable, else one made from its id, name or the
// source's name (letters, digits, '.', '_', '-'; others become '-').
std::string packIdFor(const PackInfo& info, const fs::path& source) {
    if (isValidPackId(info.id)) {
        return info.id;
    }
    for (const std::string& candidate :
         {info.id, info.name, source.stem().string(), std::string("pack")}) {
        std::string id;
        for (const char c : candidate) {
            const bool ok = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' ||
                            c == '_' || c == '-';
            if (ok && (c & 0x80) == 0) {
                id += c;
            } else if (!id.empty() && id.back() != '-') {
                id += '-';
            }
        }
        while (!id.empty() && (id.front() == '.' || id.front() == '-')) {
            id.erase(id.begin());
        }
        while (!id.empty() && id.back() == '-') {
            id.pop_back();
        }
        id = id.substr(0, 64);
        if (isValidPackId(id)) {
            return id;
        }
    }
    return "pack";
}

} // namespace

fs::path defaultPacksDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return fs::path(data) / "kivo" / "packs";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return fs::path(home) / ".local" / "share" / "kivo" / "packs";
    }
    return {};
}

PackStore::PackStore(fs::path packsDir) : packsDir_(std::move(packsDir)) {}

Result<fs::path> resolvePackSource(const fs::path& path) {
    fs::path source = path;
    const std::string chosen = source.filename().string();
    if (chosen == kPackConfigName || chosen == kPackProfileName || isScanCodeFileName(chosen)) {
        // The pack folder, chosen through its description or one of its scan-code files.
        source = source.parent_path();
        if (source.empty()) {
            source = ".";
        }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 ||
        ::access(source.c_str(), S_ISDIR(info.st_mode) || source != path ? R_OK | X_OK : R_OK) !=
            0) {
        return fail("cannot read " + path.string() + " (" + strerror(errno) + ")");
    }
    return source;
}

Result<ImportedPack> PackStore::importPack(const fs::path& path, const ImportOptions& options) {
    const auto source = resolvePackSource(path);
    if (!source) {
        return fail(source.error());
    }
    if (!options.id.empty() && !isValidPackId(options.id)) {
        return fail("\"" + options.id +
                    "\" is not a usable pack id (1 to 64 letters, digits, '.', '_' or "
                    "'-', not starting with '.')");
    }
    const std::string sourceName = source->filename().string();
    // Staging beside the packs folder: the same file system, so the final rename is atomic,
    // and the packs folder itself untouched until then.
    const fs::path parent = packsDir_.parent_path();
    std::error_code error;
    fs::create_directories(parent, error);
    sweepAbandonedStaging(parent);
    StagingFolder staging(parent, "import");
    if (!staging.ok()) {
        return packRefusal(sourceName,
                           "cannot be staged in " + parent.string() + " (" + strerror(errno) + ")");
    }
    auto staged = stage(*source, staging.path(), parent, PackCheck::lenient, options.stopRequested);
    if (!staged) {
        return fail(staged.error());
    }
    if (stopRequested(options.stopRequested)) {
        return fail(std::string(kStopped));
    }
    ImportedPack imported;
    imported.pack = std::move(*staged);
    imported.id = options.id.empty() ? packIdFor(imported.pack.model.info, *source) : options.id;
    // The level and the warnings go with the pack: its selection reads the level from here.
    if (auto recorded = writePackImportRecord(
            staging.path(),
            {imported.pack.level, imported.pack.warnings.size(), imported.pack.warnings});
        !recorded) {
        return packRefusal(sourceName, "cannot be staged (" + recorded.error() + ")");
    }
    ::chmod(staging.path().c_str(), 0755); // mkdtemp made it private

    fs::create_directories(packsDir_, error);
    const fs::path target = packsDir_ / imported.id;
    if (::renameat2(AT_FDCWD, staging.path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
        0) {
        staging.release();
        return imported;
    }
    if (errno != EEXIST) {
        return packRefusal(sourceName, "cannot be moved into " + packsDir_.string() + " (" +
                                           strerror(errno) + ")");
    }
    // Replace the earlier import in one step; the staging folder then holds the old pack and
    // goes with it.
    if (::renameat2(AT_FDCWD, staging.path().c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) !=
        0) {
        return packRefusal(sourceName,
                           "cannot replace " + target.string() + " (" + strerror(errno) + ")");
    }
    imported.replaced = true;
    return imported;
}

Result<CheckedPack> PackStore::check(const fs::path& path, PackCheck check,
                                     const std::function<bool()>& stop) {
    const auto source = resolvePackSource(path);
    if (!source) {
        return fail(source.error());
    }
    std::error_code error;
    fs::path scratch = fs::temp_directory_path(error);
    if (error) {
        scratch = "/tmp";
    }
    sweepAbandonedStaging(scratch);
    StagingFolder staging(scratch, "check");
    if (!staging.ok()) {
        return packRefusal(source->filename().string(),
                           "cannot be staged (" + std::string(strerror(errno)) + ")");
    }
    return stage(*source, staging.path(), staging.path(), check, stop);
}

std::vector<ListedPack> PackStore::list() const {
    std::vector<ListedPack> packs;
    std::error_code error;
    for (fs::directory_iterator it(packsDir_, error), end; !error && it != end;
         it.increment(error)) {
        const std::string id = it->path().filename().string();
        if (!isValidPackId(id) || !it->is_directory() || it->is_symlink()) {
            continue;
        }
        // Member by member: GCC 12 at -O3 takes the braced form's empty PackInfo for
        // uninitialised strings (-Wmaybe-uninitialized) and the package build stops.
        ListedPack listed;
        listed.id = id;
        listed.name = id;
        listed.record = readPackImportRecord(it->path());
        auto description = describePackFolder(it->path());
        if (description) {
            listed.releaseSounds = hasReleaseSounds(description->model);
            listed.info = std::move(description->model.info);
            if (!listed.info.name.empty()) {
                listed.name = listed.info.name;
            }
        } else {
            listed.problem = description.error();
        }
        packs.push_back(std::move(listed));
    }
    std::sort(packs.begin(), packs.end(),
              [](const ListedPack& a, const ListedPack& b) { return a.id < b.id; });
    return packs;
}

Result<void> PackStore::remove(const std::string& id) {
    const fs::path target = packsDir_ / id;
    std::error_code error;
    if (!isValidPackId(id) || !fs::is_directory(fs::symlink_status(target, error))) {
        return fail("no pack named \"" + id + "\"");
    }
    StagingFolder removing(packsDir_.parent_path(), "remove");
    if (!removing.ok()) {
        return fail("cannot remove " + target.string() + " (" + strerror(errno) + ")");
    }
    if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, removing.path().c_str(), RENAME_EXCHANGE) !=
        0) {
        return fail("cannot remove " + target.string() + " (" + strerror(errno) + ")");
    }
    // The pack is gone from the packs folder; the exchanged-in empty folder goes next.
    fs::remove(target, error);
    return {};
}

} // namespace kivo
