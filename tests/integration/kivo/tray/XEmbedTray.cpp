#include "XEmbedTray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace kivo::test {

namespace {
constexpr long kRequestDock = 0; // SYSTEM_TRAY_REQUEST_DOCK
}

XEmbedTray::XEmbedTray(const std::string& display) {
    tray_ = XOpenDisplay(display.c_str());
    input_ = XOpenDisplay(display.c_str());
    if (tray_ == nullptr || input_ == nullptr || pipe(wakeFds_) != 0) {
        return;
    }
    const int screen = DefaultScreen(tray_);
    const Window root = RootWindow(tray_, screen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(tray_, screen);
    window_ =
        XCreateWindow(tray_, root, kTrayX, kTrayY, 4 * kIconSize, kIconSize, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XSelectInput(tray_, window_, SubstructureNotifyMask | StructureNotifyMask);
    XMapRaised(tray_, window_);

    const Atom selection = XInternAtom(tray_, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(tray_, selection, window_, CurrentTime);
    if (XGetSelectionOwner(tray_, selection) != window_) {
        return;
    }
    // Horizontal orientation, as a panel along the top edge.
    const Atom orientation = XInternAtom(tray_, "_NET_SYSTEM_TRAY_ORIENTATION", False);
    const long horizontal = 0;
    XChangeProperty(tray_, window_, orientation, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&horizontal), 1);

    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(tray_, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(tray_, root, False, StructureNotifyMask, &manager);
    XSync(tray_, False);
    running_ = true;
    thread_ = std::thread([this] { serve(); });
}

XEmbedTray::~XEmbedTray() {
    if (thread_.joinable()) {
        const char stop = 1;
        (void)write(wakeFds_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : wakeFds_) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (input_ != nullptr) {
        XCloseDisplay(input_);
    }
    if (tray_ != nullptr) {
        XCloseDisplay(tray_);
    }
}

void XEmbedTray::serve() {
    const Atom opcode = XInternAtom(tray_, "_NET_SYSTEM_TRAY_OPCODE", False);
    pollfd fds[2] = {{ConnectionNumber(tray_), POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    for (;;) {
        while (XPending(tray_) > 0) {
            XEvent event;
            XNextEvent(tray_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == opcode &&
                event.xclient.data.l[1] == kRequestDock) {
                const auto icon = static_cast<Window>(event.xclient.data.l[2]);
                XReparentWindow(tray_, icon, window_, 0, 0);
                XResizeWindow(tray_, icon, kIconSize, kIconSize);
                XMapRaised(tray_, icon);
                XSync(tray_, False);
                docked_ = icon;
            }
        }
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
    }
}

void XEmbedTray::clickOverIcon(unsigned button) {
    XTestFakeMotionEvent(input_, 0, kTrayX + kIconSize / 2, kTrayY + kIconSize / 2, CurrentTime);
    XTestFakeButtonEvent(input_, button, True, CurrentTime);
    XTestFakeButtonEvent(input_, button, False, CurrentTime);
    XSync(input_, False);
}

} // namespace kivo::test
