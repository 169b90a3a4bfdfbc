#pragma once

// The X11 questions the window backdrop asks, kept apart from Qt's headers (Xlib's macros
// clash with them). `display` is an Xlib Display*.
//
// Threads: the thread that owns the display connection (the main thread).

namespace kivo::x11 {

// Whether a compositing manager holds the _NET_WM_CM_S<screen> selection of the default screen.
bool compositorRunning(void* display);

// Whether KWin's blur effect announced itself (it creates _KDE_NET_WM_BLUR_BEHIND_REGION).
bool blurAnnounced(void* display);

// Asks KWin to blur what lies behind the whole window (_KDE_NET_WM_BLUR_BEHIND_REGION with an
// empty region). False, and nothing set, when no KWin blur effect announced the atom.
bool requestBlurBehind(void* display, unsigned long window);

} // namespace kivo::x11
