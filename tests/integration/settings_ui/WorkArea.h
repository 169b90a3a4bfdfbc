#pragma once

// A desktop with a work area smaller than the screen, for the placement tests: a real window
// manager (openbox) on the test's X server, and a panel along the top edge that reserves its
// height (a dock window with _NET_WM_STRUT_PARTIAL), which the manager takes out of the work
// area it announces (_NET_WORKAREA). Keeps Xlib's macros out of the test files.
//
// Threads: the test's main thread.

#include <sys/types.h>

#include <string>

namespace kivo::test {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class WorkArea {
public:
    // Starts openbox on `display` and waits (up to 10 s) until it manages the screen.
    explicit WorkArea(const std::string& display);
    ~WorkArea();
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    // Empty when the manager runs; otherwise what went wrong.
    const std::string& error() const { return error_; }

    // Maps a panel `height` pixels tall along the top edge and waits (up to 10 s) until the
    // manager's work area leaves it out. False when it did not.
    bool addTopPanel(int height);
    // The work area the manager announces (_NET_WORKAREA of the first desktop).
    Rect announced() const;

private:
    void* display_ = nullptr; // Display*
    unsigned long panel_ = 0;
    pid_t manager_ = -1;
    std::string error_;
};

} // namespace kivo::test
