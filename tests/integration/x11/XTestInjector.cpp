#include "XTestInjector.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kivo::test {

XTestInjector::XTestInjector(const std::string& display)
    : display_(display.empty() ? nullptr : XOpenDisplay(display.c_str())) {}

XTestInjector::~XTestInjector() {
    disconnect();
}

void XTestInjector::disconnect() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

void XTestInjector::key(unsigned evdevCode, bool down) {
    XTestFakeKeyEvent(display_, evdevCode + 8, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XTestInjector::button(unsigned number, bool down) {
    XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XTestInjector::click(unsigned number) {
    button(number, true);
    button(number, false);
}

void XTestInjector::move(int dx, int dy) {
    XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
    XSync(display_, False);
}

void XTestInjector::setAutoRepeat(unsigned delayMs, unsigned intervalMs) {
    XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delayMs, intervalMs);
    XSync(display_, False);
}

} // namespace kivo::test
