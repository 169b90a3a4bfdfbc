#pragma once

// The translucent background of the settings and About windows. A window is translucent only
// where a compositor blends it with what lies behind: under Wayland always, under X11 when a
// compositing manager holds the _NET_WM_CM_S<screen> selection; elsewhere (no compositor, the
// offscreen platform) it is drawn with the opaque window colour. Under KWin on X11 the window
// also asks for blur behind it (_KDE_NET_WM_BLUR_BEHIND_REGION), which lets the background be
// more transparent without hurting legibility.
//
// Threads: main thread only.

class QWindow;

namespace kivo {

struct Backdrop {
    bool translucent = false; // a compositor blends the window with what is behind it
    bool blurred = false;     // ... and blurs it
};

// Decides for `window`; call before it is first shown (the alpha channel must be requested
// before the native window exists). Requests the alpha channel and the blur when they apply.
Backdrop prepareBackdrop(QWindow& window);

} // namespace kivo
