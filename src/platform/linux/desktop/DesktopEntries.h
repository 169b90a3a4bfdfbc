#pragma once

// The installed applications, read from their desktop entries in the XDG data directories'
// applications/ folders ($XDG_DATA_HOME, then each of $XDG_DATA_DIRS; an earlier directory's
// entry hides a later one of the same desktop-file id, Hidden=true included). Entries are parsed
// with GLib's GKeyFile, the desktop-entry reader GLib-based desktops use, so localised names
// ("Name[de]") follow the user's language as their menus show them.
//
// The list is read on first use and again only when one of the folders changed since (their
// modification times, compared at each use): nothing watches the disk in between.
//
// Threads: main thread only.

#include "core/quiet/DesktopApplications.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace kivo {

class DesktopEntries {
public:
    // The XDG data directories of this session, in order of precedence.
    DesktopEntries();
    // These data directories instead (tests).
    explicit DesktopEntries(const std::vector<std::filesystem::path>& dataDirs);

    // Every application entry (Type=Application, not Hidden), sorted by name.
    const std::vector<DesktopApplication>& applications();

private:
    bool changedOnDisk() const;
    void load();

    std::vector<std::filesystem::path> applicationDirs_;
    std::vector<std::pair<std::filesystem::path, std::timespec>> seen_; // folders and their mtimes
    std::vector<DesktopApplication> apps_;
    bool loaded_ = false;
};

// The file name of the program process `pid` runs ("firefox-esr"), "" when it cannot be read
// (gone, or another user's).
std::string processExecutable(int pid);

} // namespace kivo
