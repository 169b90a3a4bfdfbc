#include "platform/linux/packs/ZipUnpacker.h"

#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackNames.h"
#include "core/util/OneLine.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace kivo {

namespace {

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Creates each folder of `relative` below `root` (ours, so no component can be a link).
bool makeFolders(const std::filesystem::path& root, const std::filesystem::path& relative) {
    std::filesystem::path path = root;
    for (const auto& part : relative) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return false;
        }
    }
    return true;
}

// libarchive's message for the last failure, which may end in a newline, or `fallback`.
std::string archiveReason(archive* reader, const char* fallback) {
    const char* why = archive_error_string(reader);
    return why != nullptr && why[0] != '\0' ? asOneLine(why) : fallback;
}

} // namespace

Result<void> unpackZip(const std::filesystem::path& archivePath,
                       const std::filesystem::path& into) {
    const std::string archiveName = archivePath.filename().string();
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 65536) != ARCHIVE_OK) {
        return packRefusal(archiveName, "not a readable .zip archive (" +
                                            archiveReason(reader.get(), "cannot be opened") + ")");
    }
    std::uintmax_t total = 0;
    std::size_t entries = 0;
    std::vector<char> chunk(65536);
    while (true) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            return packRefusal(archiveName, "damaged .zip archive (" +
                                                archiveReason(reader.get(), "unreadable entry") +
                                                ")");
        }
        if (++entries > pack_limits::kMaxArchiveEntries) {
            return packRefusal(archiveName, "has more than " +
                                                std::to_string(pack_limits::kMaxArchiveEntries) +
                                                " entries");
        }
        const char* rawName = archive_entry_pathname(entry);
        std::string name = rawName != nullptr ? rawName : "";
        const auto type = archive_entry_filetype(entry);
        const bool folder = type == AE_IFDIR || (!name.empty() && name.back() == '/');
        while (!name.empty() && name.back() == '/') {
            name.pop_back();
        }
        if (!isSafePackFileName(name)) {
            return packRefusal(name.empty() ? archiveName : name.substr(0, 120),
                               "archive entry leaves the pack's folder or is not a plain "
                               "relative name");
        }
        if (folder) {
            if (!makeFolders(into, name)) {
                return packRefusal(name,
                                   "cannot be unpacked (" + std::string(strerror(errno)) + ")");
            }
            continue;
        }
        if (type != AE_IFREG || archive_entry_hardlink(entry) != nullptr) {
            return packRefusal(name, "archive entry is a link or a special file (refused)");
        }
        const std::filesystem::path relative(name);
        if (relative.has_parent_path() && !makeFolders(into, relative.parent_path())) {
            return packRefusal(name, "cannot be unpacked (" + std::string(strerror(errno)) + ")");
        }
        Fd out{::open((into / relative).c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (out.fd < 0) {
            return packRefusal(name, errno == EEXIST ? "appears twice in the archive"
                                                     : "cannot be unpacked (" +
                                                           std::string(strerror(errno)) + ")");
        }
        std::uintmax_t size = 0;
        while (true) {
            const la_ssize_t got = archive_read_data(reader.get(), chunk.data(), chunk.size());
            if (got == 0) {
                break;
            }
            if (got < 0) {
                return packRefusal(name, "damaged in the archive (" +
                                             archiveReason(reader.get(), "unreadable") + ")");
            }
            size += static_cast<std::uintmax_t>(got);
            total += static_cast<std::uintmax_t>(got);
            if (size > pack_limits::kMaxFileBytes) {
                return packRefusal(name, "too large (more than " +
                                             std::to_string(pack_limits::kMaxFileBytes >> 20) +
                                             " MiB per file)");
            }
            if (total > pack_limits::kMaxTotalBytes) {
                return packRefusal(name, "the archive unpacks to more than " +
                                             std::to_string(pack_limits::kMaxTotalBytes >> 20) +
                                             " MiB");
            }
            if (::write(out.fd, chunk.data(), static_cast<std::size_t>(got)) != got) {
                return packRefusal(name,
                                   "cannot be unpacked (" + std::string(strerror(errno)) + ")");
            }
        }
    }
    return {};
}

} // namespace kivo
