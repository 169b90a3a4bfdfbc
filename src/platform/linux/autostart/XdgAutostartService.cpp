#include "platform/linux/autostart/XdgAutostartService.h"

#include "core/util/MainThread.h"
#include "platform/linux/autostart/DesktopEntryText.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace kivo {
namespace {

namespace fs = std::filesystem;

std::string systemError(int code) {
    return std::strerror(code);
}

std::string describe(std::string_view what, const fs::path& path, int code) {
    return std::string(what) + " " + path.string() + ": " + systemError(code);
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// What an entry file says, read afresh. Absent: no regular file (or an unreadable one, which
// cannot start Kivo either).
enum class EntryState { absent, enabled, disabled };

bool entryFileExists(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

EntryState readEntry(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return EntryState::absent;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return EntryState::absent;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        return EntryState::absent;
    }
    const std::string contents = text.str();
    const auto flag = [&](std::string_view key) {
        const auto value = desktopEntryValue(contents, key);
        return value ? desktopEntryBool(*value) : std::nullopt;
    };
    if (flag("Hidden") == true || flag("X-GNOME-Autostart-enabled") == false) {
        return EntryState::disabled;
    }
    return EntryState::enabled;
}

// Writes `text` to `path` so that readers see either the old file whole or the new one whole: a
// temporary file beside it, fsync, mode 0644, rename over, then fsync of the directory. A
// failure is the error text.
Result<void> writeAtomically(const fs::path& path, const std::string& text) {
    const fs::path directory = path.parent_path();
    std::error_code created;
    fs::create_directories(directory, created);
    if (created) {
        return fail("cannot create " + directory.string() + ": " + created.message());
    }

    // A hidden name without the .desktop suffix: no desktop reads it as an entry meanwhile.
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    std::string temporary = (directory / name).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(describe("cannot create a file in", directory, errno));
    }
    const auto abandon = [&](std::string_view what, int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(describe(what, path, code));
    };
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return abandon("cannot write", n < 0 ? errno : EIO);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, 0644) != 0) {
        return abandon("cannot set the mode of", errno);
    }
    if (::fsync(fd) != 0) {
        return abandon("cannot flush", errno);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(describe("cannot write", path, code));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(describe("cannot replace", path, code));
    }
    // The rename itself reaches the disk with the directory; a failure here loses nothing that
    // the next write would not redo, so it is not reported.
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return {};
}

// The entry that masks a system-wide one: desktops treat a Hidden entry as deleted.
constexpr const char* kHiddenEntry = "[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=Kivo\n"
                                     "Hidden=true\n";

} // namespace

AutostartLocations AutostartLocations::fromEnvironment() {
    AutostartLocations locations;
    fs::path configHome;
    if (const char* xdg = environment("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        configHome = xdg;
    } else if (const char* home = environment("HOME"); home != nullptr && home[0] == '/') {
        configHome = fs::path(home) / ".config";
    } else if (const passwd* user = ::getpwuid(::getuid());
               user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        configHome = fs::path(user->pw_dir) / ".config";
    }
    if (!configHome.empty()) {
        locations.userDirectory = configHome / "autostart";
    }

    const char* dirs = environment("XDG_CONFIG_DIRS");
    std::string_view list = dirs != nullptr ? dirs : "/etc/xdg";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (!entry.empty() && entry.front() == '/') {
            locations.systemDirectories.push_back(fs::path(entry) / "autostart");
        }
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    return locations;
}

XdgAutostartService::XdgAutostartService(std::filesystem::path program,
                                         AutostartLocations locations)
    : program_(std::move(program)), locations_(std::move(locations)) {}

std::filesystem::path XdgAutostartService::entryPath() const {
    assertMainThread();
    if (locations_.userDirectory.empty()) {
        return {};
    }
    return locations_.userDirectory / kEntryName;
}

LoginItemService::Status XdgAutostartService::status() const {
    assertMainThread();
    EntryState state = EntryState::absent;
    if (const fs::path user = entryPath(); !user.empty() && entryFileExists(user)) {
        state = readEntry(user);
    } else {
        for (const fs::path& directory : locations_.systemDirectories) {
            if (entryFileExists(directory / kEntryName)) {
                state = readEntry(directory / kEntryName);
                break;
            }
        }
    }
    return state == EntryState::enabled ? Status::enabled : Status::notRegistered;
}

std::optional<std::string> XdgAutostartService::entryText() const {
    assertMainThread();
    const auto exec = desktopEntryExec(program_.string());
    const auto tryExec = desktopEntryString(program_.string());
    if (!exec || !tryExec || !program_.is_absolute()) {
        return std::nullopt;
    }
    // No NoDisplay: the session's startup-applications list should show the entry so that the
    // user can switch it off there too. No startup notification: Kivo opens no window, so a
    // launch cursor would spin until it timed out. TryExec: once the program is gone (the
    // package purged, the entry left in the user's home) desktops skip the entry instead of
    // failing to start a missing program at every login.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Kivo\n"
           "GenericName=Tactile Feedback\n"
           "GenericName[de]=Spürbares Feedback\n"
           "Comment=Hear every scroll detent, key press, click, drag and swipe\n"
           "Comment[de]=Höre jede Scroll-Raste, jeden Tastendruck, Klick, jedes Ziehen und "
           "Wischen\n"
           "TryExec=" +
           *tryExec +
           "\n"
           "Exec=" +
           *exec +
           "\n"
           "Icon=io.kivo.Kivo\n"
           "Terminal=false\n"
           "StartupNotify=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Result<void> XdgAutostartService::registerItem() {
    assertMainThread();
    const fs::path path = entryPath();
    if (path.empty()) {
        return fail("no home directory to hold the autostart entry");
    }
    const auto text = entryText();
    if (!text) {
        return fail("the program path cannot be written into an autostart entry: \"" +
                    program_.string() + "\"");
    }
    return writeAtomically(path, *text);
}

Result<bool> XdgAutostartService::addTryExecToOwnEntry() {
    assertMainThread();
    const fs::path path = entryPath();
    const auto text = entryText();
    if (path.empty() || !text || readEntry(path) != EntryState::enabled) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    const auto exec = desktopEntryValue(contents.str(), "Exec");
    if (desktopEntryValue(contents.str(), "TryExec") || exec != desktopEntryValue(*text, "Exec")) {
        return false; // it has one, or it is not the entry Kivo writes for this program
    }
    if (auto written = writeAtomically(path, *text); !written) {
        return fail(written.error());
    }
    return true;
}

Result<void> XdgAutostartService::unregisterItem() {
    assertMainThread();
    const fs::path path = entryPath();
    if (path.empty()) {
        return fail("no home directory holds an autostart entry");
    }
    for (const fs::path& directory : locations_.systemDirectories) {
        if (readEntry(directory / kEntryName) == EntryState::enabled) {
            return writeAtomically(path, kHiddenEntry);
        }
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return fail(describe("cannot remove", path, errno));
    }
    return {};
}

Result<fs::path> XdgAutostartService::runningExecutable() {
    assertMainThread();
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return fail("cannot read /proc/self/exe: " + error.message());
    }
    // A program replaced on disk while running (a package upgrade) reads as "<path> (deleted)";
    // the new file at the path is the one to start at the next login.
    constexpr std::string_view deleted = " (deleted)";
    std::string text = path.string();
    if (text.size() > deleted.size() && text.ends_with(deleted) && !fs::exists(path, error)) {
        text.resize(text.size() - deleted.size());
        path = text;
    }
    return path;
}

} // namespace kivo
