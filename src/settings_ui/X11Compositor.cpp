#include "settings_ui/X11Compositor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace kivo::x11 {

bool compositorRunning(void* display) {
    auto* x = static_cast<Display*>(display);
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x));
    const Atom atom = XInternAtom(x, selection.c_str(), False);
    return XGetSelectionOwner(x, atom) != None;
}

namespace {

// KWin creates this atom when its blur effect is loaded; no atom, no blur.
Atom blurAtom(Display* x) {
    return XInternAtom(x, "_KDE_NET_WM_BLUR_BEHIND_REGION", True);
}

} // namespace

bool blurAnnounced(void* display) {
    return blurAtom(static_cast<Display*>(display)) != None;
}

bool requestBlurBehind(void* display, unsigned long window) {
    auto* x = static_cast<Display*>(display);
    const Atom blur = blurAtom(x);
    if (blur == None) {
        return false;
    }
    XChangeProperty(x, static_cast<Window>(window), blur, XA_CARDINAL, 32, PropModeReplace, nullptr,
                    0);
    XFlush(x);
    return true;
}

} // namespace kivo::x11
