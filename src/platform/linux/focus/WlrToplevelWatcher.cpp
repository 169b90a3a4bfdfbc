#include "platform/linux/focus/WlrToplevelWatcher.h"

#include "core/util/MainThread.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kivo {

namespace {

// Version 2 added the fullscreen state, 3 the parent event; 1 still tells the focus.
constexpr std::uint32_t kHighestVersion = 3;

using Toplevel = WlrToplevelWatcher::Toplevel;

Toplevel& toplevelOf(void* data) {
    return *static_cast<Toplevel*>(data);
}

void onTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    toplevelOf(data).pendingAppId = appId != nullptr ? appId : "";
}
void onOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void onOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    Toplevel& toplevel = toplevelOf(data);
    toplevel.pendingActivated = false;
    toplevel.pendingFullScreen = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        toplevel.pendingActivated = toplevel.pendingActivated ||
                                    state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        toplevel.pendingFullScreen = toplevel.pendingFullScreen ||
                                     state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN;
    }
}
void onDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Toplevel& toplevel = toplevelOf(data);
    toplevel.owner->toplevelDone(toplevel);
}
void onClosed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Toplevel& toplevel = toplevelOf(data);
    toplevel.owner->toplevelClosed(toplevel);
}
void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    onTitle, onAppId, onOutputEnter, onOutputLeave, onState, onDone, onClosed, onParent,
};

void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<WlrToplevelWatcher*>(data)->toplevelCreated(handle);
}
void onFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    static_cast<WlrToplevelWatcher*>(data)->managerFinished();
}
const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {onToplevel, onFinished};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    static_cast<WlrToplevelWatcher*>(data)->globalAnnounced(registry, name, interface, version);
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

} // namespace

Result<std::unique_ptr<WlrToplevelWatcher>>
WlrToplevelWatcher::start(const std::string& display, LogSink& log, Changed changed) {
    assertMainThread();
    wl_display* connection = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (connection == nullptr) {
        return fail("no Wayland display to connect to (" + std::string(std::strerror(errno)) + ")");
    }
    std::unique_ptr<WlrToplevelWatcher> watcher(
        new WlrToplevelWatcher(connection, log, std::move(changed)));
    // The globals, then (with the manager bound) every toplevel's first batch of properties.
    if (wl_display_roundtrip(connection) < 0) {
        return fail("the Wayland compositor did not answer");
    }
    if (watcher->manager_ == nullptr) {
        return fail("the Wayland compositor does not tell which window has the focus (it offers "
                    "no zwlr_foreign_toplevel_manager_v1)");
    }
    if (wl_display_roundtrip(connection) < 0) {
        return fail("the Wayland compositor did not answer");
    }
    watcher->update();
    watcher->notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(connection), QSocketNotifier::Read);
    QObject::connect(watcher->notifier_.get(), &QSocketNotifier::activated,
                     watcher->notifier_.get(), [raw = watcher.get()] { raw->readEvents(); });
    return watcher;
}

WlrToplevelWatcher::WlrToplevelWatcher(wl_display* display, LogSink& log, Changed changed)
    : display_(display), log_(log), changed_(std::move(changed)) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
}

WlrToplevelWatcher::~WlrToplevelWatcher() {
    assertMainThread();
    notifier_.reset();
    for (const auto& toplevel : toplevels_) {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    }
    if (manager_ != nullptr) {
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    wl_display_disconnect(display_);
}

void WlrToplevelWatcher::globalAnnounced(wl_registry* registry, std::uint32_t name,
                                         const char* interface, std::uint32_t version) {
    if (manager_ == nullptr &&
        std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                             std::min(version, kHighestVersion)));
        zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
    }
}

void WlrToplevelWatcher::toplevelCreated(zwlr_foreign_toplevel_handle_v1* handle) {
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->handle = handle;
    toplevel->owner = this;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, toplevel.get());
    toplevels_.push_back(std::move(toplevel));
}

void WlrToplevelWatcher::toplevelDone(Toplevel& toplevel) {
    if (toplevel.pendingActivated && !toplevel.activated) {
        toplevel.activatedAt = ++activations_;
    }
    toplevel.appId = toplevel.pendingAppId;
    toplevel.activated = toplevel.pendingActivated;
    toplevel.fullScreen = toplevel.pendingFullScreen;
    update();
}

void WlrToplevelWatcher::toplevelClosed(Toplevel& toplevel) {
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    std::erase_if(toplevels_, [&](const auto& held) { return held.get() == &toplevel; });
    update();
}

void WlrToplevelWatcher::managerFinished() {
    // The compositor destroys the manager itself; ours is only the proxy.
    zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
    close("the compositor stopped telling which window has the focus");
}

void WlrToplevelWatcher::update() {
    if (state_ != State::following) {
        return;
    }
    const Toplevel* active = nullptr;
    for (const auto& toplevel : toplevels_) {
        if (toplevel->activated &&
            (active == nullptr || toplevel->activatedAt > active->activatedAt)) {
            active = toplevel.get();
        }
    }
    std::optional<FocusedWindow> window;
    if (active != nullptr) {
        window = FocusedWindow{active->appId, "", "", 0, active->fullScreen};
    }
    if (reported_ && window == focused_) {
        return;
    }
    reported_ = true;
    focused_ = std::move(window);
    if (changed_) {
        changed_(focused_);
    }
}

void WlrToplevelWatcher::readEvents() {
    if (state_ != State::following) {
        return;
    }
    // The socket is readable: read what is there, run the callbacks, send what they queued.
    while (wl_display_prepare_read(display_) != 0) {
        wl_display_dispatch_pending(display_);
    }
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0 ||
        wl_display_flush(display_) < 0) {
        close(wl_display_get_error(display_) == EPROTO ? "the compositor refused a request"
                                                       : "the connection to the compositor "
                                                         "was lost");
    }
}

void WlrToplevelWatcher::close(const std::string& why) {
    if (state_ == State::closed) {
        return;
    }
    if (notifier_) {
        notifier_->setEnabled(false);
    }
    log_.write("Focus: " + why +
               " — rules for applications and full screen stop until Kivo starts again.");
    const bool hadFocus = focused_.has_value() || !reported_;
    focused_.reset();
    reported_ = true;
    state_ = State::closed;
    if (hadFocus && changed_) {
        changed_(focused_);
    }
}

} // namespace kivo
