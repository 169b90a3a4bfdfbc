#include "core/quiet/DesktopApplications.h"

#include <algorithm>
#include <cctype>

namespace kivo {

namespace {

constexpr std::string_view kSuffix = ".desktop";

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lower(a) == lower(b);
}

// The entry whose StartupWMClass is `name`: an exact match first, then one ignoring case.
const DesktopApplication* byWmClass(std::span<const DesktopApplication> apps,
                                    std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    for (const DesktopApplication& app : apps) {
        if (app.startupWmClass == name) {
            return &app;
        }
    }
    for (const DesktopApplication& app : apps) {
        if (!app.startupWmClass.empty() && sameIgnoringCase(app.startupWmClass, name)) {
            return &app;
        }
    }
    return nullptr;
}

const DesktopApplication* byFileName(std::span<const DesktopApplication> apps,
                                     std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    if (const auto* app = findApplication(apps, std::string(name) + std::string(kSuffix))) {
        return app;
    }
    return findApplication(apps, lower(name) + std::string(kSuffix));
}

} // namespace

const DesktopApplication* findApplication(std::span<const DesktopApplication> apps,
                                          std::string_view id) {
    const auto found = std::find_if(apps.begin(), apps.end(),
                                    [&](const DesktopApplication& app) { return app.id == id; });
    return found == apps.end() ? nullptr : &*found;
}

std::string desktopIdOf(const FocusedWindow& window, std::span<const DesktopApplication> apps,
                        std::string_view executable) {
    const std::string_view appId = window.applicationId;
    if (!appId.empty()) {
        if (const auto* app = findApplication(
                apps, appId.ends_with(kSuffix) ? std::string(appId)
                                               : std::string(appId) + std::string(kSuffix))) {
            return app->id;
        }
    }
    for (const std::string_view name :
         {std::string_view(window.wmClass), std::string_view(window.wmInstance), appId}) {
        if (const auto* app = byWmClass(apps, name)) {
            return app->id;
        }
    }
    for (const std::string_view name :
         {std::string_view(window.wmClass), std::string_view(window.wmInstance)}) {
        if (const auto* app = byFileName(apps, name)) {
            return app->id;
        }
    }
    if (!executable.empty()) {
        const DesktopApplication* only = nullptr;
        for (const DesktopApplication& app : apps) {
            if (app.executable == executable) {
                if (only != nullptr) {
                    return {}; // two applications run this program: it settles nothing
                }
                only = &app;
            }
        }
        if (only != nullptr) {
            return only->id;
        }
    }
    return {};
}

} // namespace kivo
