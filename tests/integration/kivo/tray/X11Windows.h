#pragma once

// The top-level windows an X server shows, for tests (Xvfb runs no window manager, so the
// top-levels are the root window's children). Keeps Xlib's macros out of the test files.

#include <memory>
#include <string>
#include <vector>

namespace kivo::test {

struct MappedWindow {
    int width = 0;
    int height = 0;
    bool fixedSize = false; // the size hints' minimum and maximum are both its size
    unsigned long id = 0;
    std::string wmInstance; // WM_CLASS: what docks and window managers group windows by
    std::string wmClass;
    bool hasIcon = false; // _NET_WM_ICON is set
};

class X11Windows {
public:
    explicit X11Windows(const std::string& display);
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The viewable top-level windows whose WM_NAME is `title`.
    std::vector<MappedWindow> mapped(const std::string& title) const;
    // Destroys a window from this connection, as another client (a window manager's forced
    // close, xdotool windowclose) can.
    void destroy(unsigned long id) const;

private:
    void* display_ = nullptr; // Display*
};

} // namespace kivo::test
