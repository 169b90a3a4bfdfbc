#pragma once

// The installed applications as their desktop entries describe them, and which of them a
// focused window belongs to. The platform reads the entries (XDG data directories'
// applications/*.desktop); this decides, from names alone, and says nothing where the names do
// not settle it.
//
// Threads: values and pure functions, callable anywhere.

#include "core/quiet/FocusedWindow.h"

#include <span>
#include <string>
#include <string_view>

namespace kivo {

struct DesktopApplication {
    std::string id;             // the desktop-file id: "firefox-esr.desktop"
    std::string name;           // Name, in the user's language where the entry has it
    std::string icon;           // Icon: a theme icon's name or an absolute path; may be ""
    std::string startupWmClass; // StartupWMClass; may be ""
    std::string executable;     // the file name of Exec's program ("firefox-esr"); may be ""
    bool shown = true;          // offered in menus (no NoDisplay=true)

    friend bool operator==(const DesktopApplication&, const DesktopApplication&) = default;
};

// The desktop-file id of the application `window` belongs to, or "" when its names point at no
// installed application or at several. In this order, the first that answers:
//   1. the application id names an entry (itself a desktop-file id, or one without ".desktop":
//      GTK's application id, a Wayland app_id, KWin's desktopFileName);
//   2. the WM_CLASS class, then the instance, then the application id is an entry's
//      StartupWMClass (exactly, else ignoring case);
//   3. the WM_CLASS class or instance, as it is or in lower case, with ".desktop" names an entry;
//   4. `executable` (the file name of the window's process, "" when unknown) is the program of
//      exactly one entry.
std::string desktopIdOf(const FocusedWindow& window, std::span<const DesktopApplication> apps,
                        std::string_view executable);

// The entry with that id, or null.
const DesktopApplication* findApplication(std::span<const DesktopApplication> apps,
                                          std::string_view id);

} // namespace kivo
