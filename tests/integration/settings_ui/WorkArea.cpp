#include "WorkArea.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace kivo::test {
namespace {

Display* x(void* display) {
    return static_cast<Display*>(display);
}

template <typename Done> bool waitFor(const Done& done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

bool managed(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &items, &after, &data);
    const bool found = status == Success && items == 1;
    XFree(data);
    return found;
}

} // namespace

WorkArea::WorkArea(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) {
        error_ = "cannot open " + display;
        return;
    }
    // openbox with no configuration of the user's: its defaults, on this display only.
    const std::string displayVariable = "DISPLAY=" + display;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string_view(*entry).rfind("DISPLAY=", 0) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back(displayVariable);
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    char program[] = "openbox";
    char* argv[] = {program, nullptr};
    if (posix_spawnp(&manager_, "openbox", nullptr, nullptr, argv, envp.data()) != 0) {
        manager_ = -1;
        error_ = "openbox could not be started";
        return;
    }
    // Managing once it announces itself and the work area it computed.
    if (!waitFor([this] { return managed(x(display_)) && announced().width > 0; })) {
        error_ = "openbox did not take the screen within 10 s";
    }
}

WorkArea::~WorkArea() {
    if (manager_ > 0) {
        kill(manager_, SIGTERM);
        waitpid(manager_, nullptr, 0);
    }
    if (display_ != nullptr) {
        if (panel_ != 0) {
            XDestroyWindow(x(display_), panel_);
        }
        XCloseDisplay(x(display_));
    }
}

bool WorkArea::addTopPanel(int height) {
    Display* display = x(display_);
    const int width = DisplayWidth(display, DefaultScreen(display));
    panel_ =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0x303030);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel_, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each edge's reserved span.
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    XChangeProperty(display, panel_, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                    12);
    XChangeProperty(display, panel_, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(display, panel_);
    XSync(display, False);
    // Mapped again every second until the manager takes it in: a window mapped while the
    // manager is still starting can be left unmanaged, its strut unseen.
    int tries = 0;
    return waitFor([&] {
        if (++tries % 40 == 0) {
            XUnmapWindow(display, panel_);
            XMapWindow(display, panel_);
            XSync(display, False);
        }
        return announced().y == height;
    });
}

Rect WorkArea::announced() const {
    Display* display = x(display_);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Rect area;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        items == 4) {
        const auto* values = reinterpret_cast<const long*>(data);
        area = {static_cast<int>(values[0]), static_cast<int>(values[1]),
                static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    XFree(data);
    return area;
}

} // namespace kivo::test
