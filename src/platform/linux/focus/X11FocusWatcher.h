#pragma once

// Which window has the keyboard focus on an X11 session, as its window manager says through
// EWMH: the root window's _NET_ACTIVE_WINDOW, and on that window WM_CLASS, _NET_WM_PID,
// _GTK_APPLICATION_ID and whether _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN. Followed from
// property-change events on the root and on the active window over a connection of its own,
// whose socket the main loop watches: nothing is polled, and nothing wakes up while the focus
// stays where it is.
//
// States:
//   following        the window manager names the active window (_NET_SUPPORTED holds
//                    _NET_ACTIVE_WINDOW); every change is reported
//   noWindowManager  it does not (no EWMH window manager, or one that keeps it to itself):
//                    nothing is reported but that there is no focus; when a window manager that
//                    tells starts later, the watcher moves to following
//   closed           the X connection is gone; the focus was reported empty once
// A display that cannot be opened gives no watcher at all (start's error).
//
// Threads: main thread only (construction, the socket notifier, destruction).

#include "core/ports/LogSink.h"
#include "core/quiet/FocusedWindow.h"
#include "core/util/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;
struct xcb_connection_t;

namespace kivo {

class X11FocusWatcher {
public:
    enum class State : std::uint8_t { following, noWindowManager, closed };
    // The focused window, or nothing when no window has the focus (or it cannot be known).
    using Changed = std::function<void(const std::optional<FocusedWindow>&)>;

    // Connects to `display` ("" for $DISPLAY) and reports the focus as it is now before
    // returning, then every change. Logs one line when the window manager does not tell.
    static Result<std::unique_ptr<X11FocusWatcher>> start(const std::string& display, LogSink& log,
                                                          Changed changed);
    ~X11FocusWatcher();
    X11FocusWatcher(const X11FocusWatcher&) = delete;
    X11FocusWatcher& operator=(const X11FocusWatcher&) = delete;

    State state() const { return state_; }
    const std::optional<FocusedWindow>& focused() const { return focused_; }

private:
    struct Atoms;
    X11FocusWatcher(xcb_connection_t* connection, std::uint32_t root, LogSink& log,
                    Changed changed);
    void readEvents();
    void checkSupport();
    void followActiveWindow(std::uint32_t previous);
    void readActiveWindow();
    void report(std::optional<FocusedWindow> window);
    void close();

    xcb_connection_t* connection_;
    std::uint32_t root_;
    LogSink& log_;
    Changed changed_;
    std::unique_ptr<Atoms> atoms_;
    std::unique_ptr<QSocketNotifier> notifier_;
    State state_ = State::noWindowManager;
    std::uint32_t active_ = 0; // the window whose properties are followed; 0: none
    std::optional<FocusedWindow> focused_;
    bool reported_ = false;
    bool saidNoWindowManager_ = false;
};

} // namespace kivo
