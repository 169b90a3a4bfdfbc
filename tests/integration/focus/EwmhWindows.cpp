#include "EwmhWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kivo::test {

namespace {

Display* asDisplay(void* display) {
    return static_cast<Display*>(display);
}

void sendToRoot(Display* display, Window window, const char* type, long l0, long l1, long l2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

} // namespace

EwmhWindows::EwmhWindows(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

EwmhWindows::~EwmhWindows() {
    if (display_ != nullptr) {
        XCloseDisplay(asDisplay(display_));
    }
}

std::uint64_t EwmhWindows::open(const WindowNames& names) {
    Display* display = asDisplay(display_);
    if (display == nullptr) {
        return 0;
    }
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 150, 0, 0, 0xFFFFFF);
    rename(window, names.wmInstance, names.wmClass);
    if (names.pid != 0) {
        const auto pid = static_cast<unsigned long>(names.pid);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (!names.gtkApplicationId.empty()) {
        XChangeProperty(display, window, XInternAtom(display, "_GTK_APPLICATION_ID", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(names.gtkApplicationId.data()),
                        static_cast<int>(names.gtkApplicationId.size()));
    }
    XStoreName(display, window, names.wmInstance.c_str());
    XMapWindow(display, window);
    XFlush(display);
    return window;
}

void EwmhWindows::close(std::uint64_t window) {
    XDestroyWindow(asDisplay(display_), window);
    XFlush(asDisplay(display_));
}

void EwmhWindows::rename(std::uint64_t window, const std::string& instance,
                         const std::string& klass) {
    Display* display = asDisplay(display_);
    XClassHint hint;
    std::string instanceCopy = instance;
    std::string classCopy = klass;
    hint.res_name = instanceCopy.data();
    hint.res_class = classCopy.data();
    XSetClassHint(display, window, &hint);
    XFlush(display);
}

void EwmhWindows::activate(std::uint64_t window) {
    sendToRoot(asDisplay(display_), window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
}

void EwmhWindows::setFullScreen(std::uint64_t window, bool on) {
    Display* display = asDisplay(display_);
    sendToRoot(display, window, "_NET_WM_STATE", on ? 1 : 0,
               static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)), 0);
}

namespace {

bool hasProperty(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        type != None;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

} // namespace

bool EwmhWindows::managed(std::uint64_t window) const {
    return hasProperty(asDisplay(display_), window, "WM_STATE");
}

bool EwmhWindows::windowManagerRunning() const {
    Display* display = asDisplay(display_);
    return hasProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
}

void EwmhWindows::pointInto(std::uint64_t window) {
    Display* display = asDisplay(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XWarpPointer(display, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    XSync(display, False);
}

std::uint64_t EwmhWindows::activeWindow() const {
    Display* display = asDisplay(display_);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::uint64_t window = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (count == 1 && format == 32) {
            window = *reinterpret_cast<unsigned long*>(data);
        }
        XFree(data);
    }
    return window;
}

} // namespace kivo::test
