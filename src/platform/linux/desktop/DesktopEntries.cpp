#include "platform/linux/desktop/DesktopEntries.h"

#include "core/util/MainThread.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>

namespace kivo {

namespace {

constexpr const char* kGroup = "Desktop Entry";

struct FreeKeyFile {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct FreeString {
    void operator()(gchar* text) const { g_free(text); }
};
using OwnedString = std::unique_ptr<gchar, FreeString>;

std::string take(gchar* text) {
    const OwnedString owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

std::vector<std::filesystem::path> xdgDataDirs() {
    std::vector<std::filesystem::path> dirs;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && home[0] == '/') {
        dirs.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] == '/') {
        dirs.push_back(std::filesystem::path(user) / ".local" / "share");
    }
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::string_view list = system != nullptr && system[0] != '\0'
                                ? std::string_view(system)
                                : std::string_view("/usr/local/share:/usr/share");
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') {
            dirs.emplace_back(dir);
        }
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    return dirs;
}

std::timespec modified(const std::filesystem::path& dir) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) {
        return {};
    }
    return info.st_mtim;
}

// The program Exec runs: its first word, past an `env VAR=value` prefix, as a file name.
std::string programOf(const std::string& exec) {
    gint argc = 0;
    gchar** argv = nullptr;
    if (exec.empty() || !g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) {
        return {};
    }
    std::string program;
    for (gint i = 0; i < argc; ++i) {
        const std::string_view word = argv[i];
        if ((i == 0 && word == "env") || (i > 0 && word.find('=') != std::string_view::npos &&
                                          std::string_view(argv[0]) == "env")) {
            continue;
        }
        program = std::filesystem::path(word).filename().string();
        break;
    }
    g_strfreev(argv);
    return program;
}

} // namespace

DesktopEntries::DesktopEntries() : DesktopEntries(xdgDataDirs()) {}

DesktopEntries::DesktopEntries(const std::vector<std::filesystem::path>& dataDirs) {
    for (const auto& dir : dataDirs) {
        applicationDirs_.push_back(dir / "applications");
    }
}

const std::vector<DesktopApplication>& DesktopEntries::applications() {
    assertMainThread();
    if (!loaded_ || changedOnDisk()) {
        load();
    }
    return apps_;
}

bool DesktopEntries::changedOnDisk() const {
    return std::any_of(seen_.begin(), seen_.end(), [](const auto& entry) {
        const std::timespec now = modified(entry.first);
        return now.tv_sec != entry.second.tv_sec || now.tv_nsec != entry.second.tv_nsec;
    });
}

void DesktopEntries::load() {
    loaded_ = true;
    apps_.clear();
    seen_.clear();
    std::set<std::string> ids; // every id met, the hidden ones too: a later directory's is shadowed
    for (const auto& root : applicationDirs_) {
        seen_.emplace_back(root, modified(root));
        std::error_code error;
        auto it = std::filesystem::recursive_directory_iterator(
            root, std::filesystem::directory_options::skip_permission_denied, error);
        for (; !error && it != std::filesystem::recursive_directory_iterator();
             it.increment(error)) {
            const auto& path = it->path();
            if (it->is_directory(error)) {
                seen_.emplace_back(path, modified(path));
                continue;
            }
            if (path.extension() != ".desktop") {
                continue;
            }
            // The desktop-file id: the path under applications/ with '/' as '-'.
            std::string id = path.lexically_relative(root).string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (!ids.insert(id).second) {
                continue;
            }
            const std::unique_ptr<GKeyFile, FreeKeyFile> file(g_key_file_new());
            if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr) ||
                take(g_key_file_get_string(file.get(), kGroup, "Type", nullptr)) != "Application" ||
                g_key_file_get_boolean(file.get(), kGroup, "Hidden", nullptr)) {
                continue;
            }
            DesktopApplication app;
            app.id = std::move(id);
            app.name =
                take(g_key_file_get_locale_string(file.get(), kGroup, "Name", nullptr, nullptr));
            app.icon = take(g_key_file_get_string(file.get(), kGroup, "Icon", nullptr));
            app.startupWmClass =
                take(g_key_file_get_string(file.get(), kGroup, "StartupWMClass", nullptr));
            app.executable =
                programOf(take(g_key_file_get_string(file.get(), kGroup, "Exec", nullptr)));
            app.shown = !g_key_file_get_boolean(file.get(), kGroup, "NoDisplay", nullptr);
            if (app.name.empty()) {
                app.name = app.id.substr(0, app.id.size() - std::string_view(".desktop").size());
            }
            apps_.push_back(std::move(app));
        }
    }
    std::sort(apps_.begin(), apps_.end(),
              [](const DesktopApplication& a, const DesktopApplication& b) {
                  const int order = g_utf8_collate(a.name.c_str(), b.name.c_str());
                  return order != 0 ? order < 0 : a.id < b.id;
              });
}

std::string processExecutable(int pid) {
    if (pid <= 0) {
        return {};
    }
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : target.filename().string();
}

} // namespace kivo
