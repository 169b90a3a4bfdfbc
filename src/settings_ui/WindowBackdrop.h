#pragma once

// The background of the settings and About windows: see-through only where the compositor
// blurs what lies behind it. Without blur, whatever is behind shows through sharp and competes
// with the window's own text (on sway the settings window could be read through About), so
// the window is opaque: without a compositor, with one that does not blur (most X11
// compositing managers, and every Wayland compositor, since the windows use no blur protocol
// there), and on the offscreen platform. KWin on X11 announces its blur effect; there the
// window gets an alpha channel and asks for blur behind it (_KDE_NET_WM_BLUR_BEHIND_REGION).
//
// Threads: main thread only.

class QWindow;

namespace kivo {

struct Backdrop {
    bool translucent = false; // the compositor blends the window with a blur of what is behind
};

// Decides for `window`; call before it is first shown (the alpha channel must be requested
// before the native window exists). Requests the alpha channel and the blur when they apply.
Backdrop prepareBackdrop(QWindow& window);

} // namespace kivo
