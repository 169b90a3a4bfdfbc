#include "settings_ui/X11DestroyWatch.h"

#include "core/util/MainThread.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>

namespace kivo {

X11DestroyWatch::X11DestroyWatch(QWindow& window, std::function<void()> destroyed)
    : window_(&window), destroyed_(std::move(destroyed)) {
    assertMainThread();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

X11DestroyWatch::~X11DestroyWatch() {
    assertMainThread();
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11DestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || window_ == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) {
        return false;
    }
    const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    // Qt's own destruction has dropped its platform window (or made a new one) by the time the
    // server reports it: only a window Qt still thinks it has was destroyed from outside.
    // (winId() only reads the id here: with a platform window in place it creates nothing.)
    if (window_->handle() == nullptr || window_->winId() != destroy->window) {
        return false;
    }
    QMetaObject::invokeMethod(
        window_, [callback = destroyed_] { callback(); }, Qt::QueuedConnection);
    return false;
}

} // namespace kivo
