#pragma once

// What a compositing manager shows an X client, without compositing anything: the
// _NET_WM_CM_S<screen> selection held by a window of ours, and (as KWin's blur effect does) the
// _KDE_NET_WM_BLUR_BEHIND_REGION atom. Also reads a window's depth and whether it asked for
// blur. Keeps Xlib's macros out of the test files.

#include <string>

namespace kivo::test {

class FakeCompositor {
public:
    explicit FakeCompositor(const std::string& display);
    ~FakeCompositor();
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    bool connected() const { return display_ != nullptr; }
    // Takes (or gives up) the default screen's compositing-manager selection.
    void claimSelection();
    void releaseSelection();
    // Creates the atom KWin's blur effect announces.
    void announceBlur();

    // The X window's depth in bits (24 opaque, 32 with an alpha channel).
    int depth(unsigned long window) const;
    // The alpha of the 32-bit window's pixel at (x, y) in window pixels; -1 when unreadable.
    int alphaAt(unsigned long window, int x, int y) const;
    // Whether the window carries _KDE_NET_WM_BLUR_BEHIND_REGION.
    bool asksForBlur(unsigned long window) const;

private:
    void* display_ = nullptr; // Display*
    unsigned long owner_ = 0; // the window holding the selection
};

} // namespace kivo::test
