#pragma once

// Which window has the keyboard focus on a Wayland compositor built on wlroots (sway, labwc,
// Wayfire, river, Hyprland), as its foreign-toplevel protocol tells taskbars: of every toplevel
// window its app_id and states, the focused one being the one in the "activated" state. Over a
// Wayland connection of its own, whose socket the main loop watches: nothing is polled, and
// nothing wakes up while no window changes.
//
// States:
//   following  the compositor offers the protocol; every change of the activated window (its
//              app_id, full screen) is reported
//   closed     the connection is gone (the compositor ended or refused us); the focus was
//              reported empty once and a line logged
// A compositor without the protocol (GNOME's, KDE's), or no Wayland display at all, gives no
// watcher: start's error says which.
//
// Threads: main thread only.

#include "core/ports/LogSink.h"
#include "core/quiet/FocusedWindow.h"
#include "core/util/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace kivo {

class WlrToplevelWatcher {
public:
    enum class State : std::uint8_t { following, closed };
    using Changed = std::function<void(const std::optional<FocusedWindow>&)>;

    // Connects to `display` ("" for $WAYLAND_DISPLAY), reads every toplevel there is and
    // reports the focus before returning, then every change.
    static Result<std::unique_ptr<WlrToplevelWatcher>> start(const std::string& display,
                                                             LogSink& log, Changed changed);
    ~WlrToplevelWatcher();
    WlrToplevelWatcher(const WlrToplevelWatcher&) = delete;
    WlrToplevelWatcher& operator=(const WlrToplevelWatcher&) = delete;

    State state() const { return state_; }
    const std::optional<FocusedWindow>& focused() const { return focused_; }

    // The protocol's callbacks (C, from libwayland); not for callers.
    struct Toplevel {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        WlrToplevelWatcher* owner = nullptr;
        std::string appId;        // as last committed by done
        std::string pendingAppId; // since the last done
        bool activated = false;
        bool fullScreen = false;
        bool pendingActivated = false;
        bool pendingFullScreen = false;
        std::uint64_t activatedAt = 0; // order of becoming activated: the latest wins
    };
    void toplevelCreated(zwlr_foreign_toplevel_handle_v1* handle);
    void toplevelDone(Toplevel& toplevel);
    void toplevelClosed(Toplevel& toplevel);
    void managerFinished();
    void globalAnnounced(wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);

private:
    WlrToplevelWatcher(wl_display* display, LogSink& log, Changed changed);
    void readEvents();
    void update();
    void close(const std::string& why);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    LogSink& log_;
    Changed changed_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    State state_ = State::following;
    std::optional<FocusedWindow> focused_;
    bool reported_ = false;
    std::uint64_t activations_ = 0;
};

} // namespace kivo
