#include "platform/linux/focus/X11FocusWatcher.h"

#include "core/util/MainThread.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace kivo {

namespace {

// Property values this watcher reads are short: a class name, an id, a handful of atoms. A
// longer one is cut here (its start is what identifies it).
constexpr std::uint32_t kLongestProperty = 1024; // in 32-bit units, as xcb_get_property counts

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); } // xcb replies are malloc'ed
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

Reply<xcb_get_property_reply_t> getProperty(xcb_connection_t* c, std::uint32_t window,
                                            xcb_atom_t property, xcb_atom_t type) {
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, kLongestProperty), nullptr));
}

std::string textOf(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 8) {
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
    return std::string(data, strnlen(data, length));
}

} // namespace

struct X11FocusWatcher::Atoms {
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t gtkApplicationId = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t fullScreen = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;

    explicit Atoms(xcb_connection_t* c) {
        const std::array<std::pair<xcb_atom_t*, std::string_view>, 7> names = {{
            {&supported, "_NET_SUPPORTED"},
            {&activeWindow, "_NET_ACTIVE_WINDOW"},
            {&pid, "_NET_WM_PID"},
            {&gtkApplicationId, "_GTK_APPLICATION_ID"},
            {&state, "_NET_WM_STATE"},
            {&fullScreen, "_NET_WM_STATE_FULLSCREEN"},
            {&utf8String, "UTF8_STRING"},
        }};
        std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(names[i].second.size()),
                                         names[i].second.data());
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
            *names[i].first = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
    }
};

Result<std::unique_ptr<X11FocusWatcher>> X11FocusWatcher::start(const std::string& display,
                                                                LogSink& log, Changed changed) {
    assertMainThread();
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return fail("the X display " + (display.empty() ? std::string("$DISPLAY") : display) +
                    " cannot be opened");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return fail("the X display has no screen " + std::to_string(screenNumber));
    }
    return std::unique_ptr<X11FocusWatcher>(
        new X11FocusWatcher(connection, screens.data->root, log, std::move(changed)));
}

X11FocusWatcher::X11FocusWatcher(xcb_connection_t* connection, std::uint32_t root, LogSink& log,
                                 Changed changed)
    : connection_(connection), root_(root), log_(log), changed_(std::move(changed)),
      atoms_(std::make_unique<Atoms>(connection)) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readEvents(); });
    checkSupport();
}

X11FocusWatcher::~X11FocusWatcher() {
    assertMainThread();
    notifier_.reset();
    xcb_disconnect(connection_);
}

void X11FocusWatcher::checkSupport() {
    const auto reply = getProperty(connection_, root_, atoms_->supported, XCB_ATOM_ATOM);
    bool tells = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) /
                           sizeof(xcb_atom_t);
        tells = std::find(atoms, atoms + count, atoms_->activeWindow) != atoms + count;
    }
    if (!tells) {
        if (!saidNoWindowManager_) {
            saidNoWindowManager_ = true;
            log_.write("Focus: the X11 window manager does not say which window has the focus "
                       "(no _NET_ACTIVE_WINDOW) — rules for applications and full screen wait "
                       "for one that does.");
        }
        state_ = State::noWindowManager;
        const std::uint32_t previous = active_;
        active_ = 0;
        followActiveWindow(previous); // stops following a window a departed manager named
        report(std::nullopt);
        return;
    }
    state_ = State::following;
    readActiveWindow();
}

void X11FocusWatcher::readActiveWindow() {
    if (state_ != State::following) {
        return;
    }
    const auto reply = getProperty(connection_, root_, atoms_->activeWindow, XCB_ATOM_WINDOW);
    std::uint32_t window = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
        std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof(window));
    }
    if (window != active_) {
        const std::uint32_t previous = active_;
        active_ = window;
        followActiveWindow(previous);
    }
    if (active_ == 0) {
        report(std::nullopt);
        return;
    }
    // The four properties in one round trip.
    const auto klass = xcb_get_property(connection_, 0, active_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                                        0, kLongestProperty);
    const auto pid =
        xcb_get_property(connection_, 0, active_, atoms_->pid, XCB_ATOM_CARDINAL, 0, 1);
    const auto gtkId = xcb_get_property(connection_, 0, active_, atoms_->gtkApplicationId,
                                        atoms_->utf8String, 0, kLongestProperty);
    const auto state = xcb_get_property(connection_, 0, active_, atoms_->state, XCB_ATOM_ATOM, 0,
                                        kLongestProperty);
    Reply<xcb_get_property_reply_t> classReply(xcb_get_property_reply(connection_, klass, nullptr));
    Reply<xcb_get_property_reply_t> pidReply(xcb_get_property_reply(connection_, pid, nullptr));
    Reply<xcb_get_property_reply_t> gtkReply(xcb_get_property_reply(connection_, gtkId, nullptr));
    Reply<xcb_get_property_reply_t> stateReply(xcb_get_property_reply(connection_, state, nullptr));
    if (!classReply && !pidReply && !gtkReply && !stateReply) {
        report(std::nullopt); // the window went away meanwhile; its successor is announced
        return;
    }

    FocusedWindow focused;
    if (classReply && classReply->format == 8) {
        // WM_CLASS: the instance, a NUL, the class, a NUL.
        const auto* data = static_cast<const char*>(xcb_get_property_value(classReply.get()));
        const auto length =
            static_cast<std::size_t>(xcb_get_property_value_length(classReply.get()));
        const std::size_t first = strnlen(data, length);
        focused.wmInstance.assign(data, first);
        if (first + 1 < length) {
            focused.wmClass.assign(data + first + 1, strnlen(data + first + 1, length - first - 1));
        }
    }
    if (pidReply && pidReply->format == 32 && xcb_get_property_value_length(pidReply.get()) >= 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(pidReply.get()), sizeof(value));
        focused.pid = value <= 0x7FFFFFFFU ? static_cast<int>(value) : 0;
    }
    focused.applicationId = textOf(gtkReply.get());
    if (stateReply && stateReply->format == 32) {
        const auto* atoms =
            static_cast<const xcb_atom_t*>(xcb_get_property_value(stateReply.get()));
        const auto count =
            static_cast<std::size_t>(xcb_get_property_value_length(stateReply.get())) /
            sizeof(xcb_atom_t);
        focused.fullScreen = std::find(atoms, atoms + count, atoms_->fullScreen) != atoms + count;
    }
    report(std::move(focused));
}

void X11FocusWatcher::followActiveWindow(std::uint32_t previous) {
    // Property changes of the active window only (WM_CLASS, the id, the pid and the state), and
    // its end (a window manager may leave _NET_ACTIVE_WINDOW naming a window that is gone): a
    // window left behind stops waking this watcher whatever it changes. Selecting on a window
    // that is already gone is answered with an error event, which readEvents() passes over.
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (previous != 0 && previous != root_) {
        xcb_change_window_attributes(connection_, previous, XCB_CW_EVENT_MASK, &none);
    }
    if (active_ != 0 && active_ != root_) {
        xcb_change_window_attributes(connection_, active_, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(connection_);
}

void X11FocusWatcher::readEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        Reply<xcb_generic_event_t> owned(event);
        const auto type = event->response_type & 0x7F;
        if (type == XCB_DESTROY_NOTIFY) {
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == active_) {
                readActiveWindow(); // nothing of it can be read now: no focus, unless a new one
            }
            continue;
        }
        if (type != XCB_PROPERTY_NOTIFY) {
            continue; // errors of requests on windows that went away, the active window's other
                      // structure events
        }
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window == root_) {
            if (change->atom == atoms_->supported) {
                checkSupport();
            } else if (change->atom == atoms_->activeWindow) {
                readActiveWindow();
            }
        } else if (change->window == active_ &&
                   (change->atom == XCB_ATOM_WM_CLASS || change->atom == atoms_->pid ||
                    change->atom == atoms_->gtkApplicationId || change->atom == atoms_->state)) {
            readActiveWindow();
        }
    }
    if (xcb_connection_has_error(connection_) != 0) {
        close();
    }
}

void X11FocusWatcher::close() {
    if (state_ == State::closed) {
        return;
    }
    state_ = State::closed;
    notifier_->setEnabled(false);
    log_.write("Focus: the connection to the X server was lost — rules for applications and "
               "full screen stop until Kivo starts again.");
    report(std::nullopt);
}

void X11FocusWatcher::report(std::optional<FocusedWindow> window) {
    if (reported_ && window == focused_) {
        return;
    }
    reported_ = true;
    focused_ = std::move(window);
    if (changed_) {
        changed_(focused_);
    }
}

} // namespace kivo
