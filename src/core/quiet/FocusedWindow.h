#pragma once

// The window that has the keyboard focus, as the window system names it. Each source fills what
// it knows and leaves the rest empty:
//   X11 (EWMH)        applicationId = _GTK_APPLICATION_ID, wmClass / wmInstance = WM_CLASS's
//                     class and instance, pid = _NET_WM_PID, fullScreen = _NET_WM_STATE_FULLSCREEN
//   wlroots           applicationId = the toplevel's app_id, fullScreen = its fullscreen state
//   KWin (its script) applicationId = desktopFileName, wmClass / wmInstance = resourceClass /
//                     resourceName, pid, fullScreen
// No window at all (the desktop has the focus, or nothing does) is an empty std::optional where
// a FocusedWindow is expected.
//
// Threads: a plain value.

#include <string>

namespace kivo {

struct FocusedWindow {
    std::string applicationId;
    std::string wmClass;
    std::string wmInstance;
    int pid = 0; // 0: not told
    bool fullScreen = false;

    friend bool operator==(const FocusedWindow&, const FocusedWindow&) = default;
};

} // namespace kivo
