#include "X11Windows.h"

#include <X11/Xatom.h>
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
        MappedWindow window;
        window.width = attributes.width;
        window.height = attributes.height;
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(display, children[i], &hints, &supplied) != 0) {
            window.fixedSize =
                (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0 &&
                hints.min_width == hints.max_width && hints.min_height == hints.max_height &&
                hints.min_width == attributes.width && hints.min_height == attributes.height;
        }
        window.id = children[i];
        XClassHint classHint{};
        if (XGetClassHint(display, children[i], &classHint) != 0) {
            window.wmInstance = classHint.res_name != nullptr ? classHint.res_name : "";
            window.wmClass = classHint.res_class != nullptr ? classHint.res_class : "";
            XFree(classHint.res_name);
            XFree(classHint.res_class);
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], XInternAtom(display, "_NET_WM_ICON", False), 0,
                               2, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success) {
            window.hasIcon = type == XA_CARDINAL && items == 2;
            XFree(data);
        }
        found.push_back(window);
    }
    XFree(children);
    return found;
}

void X11Windows::destroy(unsigned long id) const {
    auto* display = static_cast<Display*>(display_);
    XDestroyWindow(display, static_cast<Window>(id));
    XSync(display, False);
}

} // namespace kivo::test
