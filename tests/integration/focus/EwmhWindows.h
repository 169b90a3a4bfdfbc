#pragma once

// Top-level X11 windows of the test's own under a real window manager, with the names a window
// of some application carries (WM_CLASS, _NET_WM_PID, _GTK_APPLICATION_ID), and the EWMH
// messages a pager or taskbar sends the window manager: activate a window, make it full screen.
// Keeps Xlib's macros out of the test files.

#include <cstdint>
#include <string>

namespace kivo::test {

struct WindowNames {
    std::string wmInstance;
    std::string wmClass;
    int pid = 0;                  // 0: no _NET_WM_PID
    std::string gtkApplicationId; // "": no _GTK_APPLICATION_ID
};

class EwmhWindows {
public:
    explicit EwmhWindows(const std::string& display);
    ~EwmhWindows();
    EwmhWindows(const EwmhWindows&) = delete;
    EwmhWindows& operator=(const EwmhWindows&) = delete;

    bool connected() const { return display_ != nullptr; }
    // A mapped 200×150 top-level window with those names; 0 when it could not be made.
    std::uint64_t open(const WindowNames& names);
    void close(std::uint64_t window);
    // Replaces WM_CLASS of an open window.
    void rename(std::uint64_t window, const std::string& instance, const std::string& klass);
    // Asks the window manager to give `window` the focus (_NET_ACTIVE_WINDOW, as a pager does).
    void activate(std::uint64_t window);
    // Asks the window manager to put `window` in or out of full screen (_NET_WM_STATE).
    void setFullScreen(std::uint64_t window, bool on);
    // True once the window manager manages `window` (it set WM_STATE on it): messages about a
    // window it does not manage yet are ignored.
    bool managed(std::uint64_t window) const;
    // True once a window manager runs that says so (_NET_SUPPORTING_WM_CHECK on the root).
    bool windowManagerRunning() const;
    // Puts the pointer in the middle of `window`, wherever the window manager placed it: what a
    // click or the wheel does there goes to the window, not to its frame or the desktop.
    void pointInto(std::uint64_t window);
    // The root's _NET_ACTIVE_WINDOW now; 0 when none.
    std::uint64_t activeWindow() const;

private:
    void* display_ = nullptr; // Display*
};

} // namespace kivo::test
