#include "FakeCompositor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kivo::test {
namespace {

Display* x(void* display) {
    return static_cast<Display*>(display);
}

Atom selectionAtom(Display* display) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XInternAtom(display, name.c_str(), False);
}

} // namespace

FakeCompositor::FakeCompositor(const std::string& display)
    : display_(XOpenDisplay(display.c_str())) {
    if (display_ != nullptr) {
        owner_ =
            XCreateSimpleWindow(x(display_), DefaultRootWindow(x(display_)), 0, 0, 1, 1, 0, 0, 0);
    }
}

FakeCompositor::~FakeCompositor() {
    if (display_ != nullptr) {
        XDestroyWindow(x(display_), owner_);
        XCloseDisplay(x(display_));
    }
}

void FakeCompositor::claimSelection() {
    XSetSelectionOwner(x(display_), selectionAtom(x(display_)), owner_, CurrentTime);
    XSync(x(display_), False);
}

void FakeCompositor::releaseSelection() {
    XSetSelectionOwner(x(display_), selectionAtom(x(display_)), None, CurrentTime);
    XSync(x(display_), False);
}

void FakeCompositor::announceBlur() {
    XInternAtom(x(display_), "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
    XSync(x(display_), False);
}

int FakeCompositor::depth(unsigned long window) const {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x(display_), static_cast<Window>(window), &attributes) == 0) {
        return -1;
    }
    return attributes.depth;
}

int FakeCompositor::alphaAt(unsigned long window, int px, int py) const {
    XImage* image =
        XGetImage(x(display_), static_cast<Window>(window), px, py, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return -1;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<int>((pixel >> 24) & 0xff);
}

bool FakeCompositor::asksForBlur(unsigned long window) const {
    const Atom blur = XInternAtom(x(display_), "_KDE_NET_WM_BLUR_BEHIND_REGION", True);
    if (blur == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(x(display_), static_cast<Window>(window), blur, 0, 16, False,
                           AnyPropertyType, &type, &format, &items, &remaining, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return status == Success && type == XA_CARDINAL;
}

} // namespace kivo::test
