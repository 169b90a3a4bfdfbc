#include "X11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kivo::test {

X11Windows::X11Windows(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

X11Windows::~X11Windows() {
    if (display_ != nullptr) {
        XCloseDisplay(static_cast<Display*>(display_));
    }
}

std::vector<MappedWindow> X11Windows::mapped(const std::string& title) const {
    auto* display = static_cast<Display*>(display_);
    std::vector<MappedWindow> found;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return found;
    }
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &name) == 0 || name == nullptr) {
            continue;
        }
        const bool matches = title == name;
        XFree(name);
        if (!matches || XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        MappedWindow window{attributes.width, attributes.height, false};
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(display, children[i], &hints, &supplied) != 0) {
            window.fixedSize =
                (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0 &&
                hints.min_width == hints.max_width && hints.min_height == hints.max_height &&
                hints.min_width == attributes.width && hints.min_height == attributes.height;
        }
        found.push_back(window);
    }
    XFree(children);
    return found;
}

} // namespace kivo::test
