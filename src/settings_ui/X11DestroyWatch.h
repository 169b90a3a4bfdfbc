#pragma once

// Notices that the X server destroyed a window of ours while Qt still holds it: another client
// called XDestroyWindow on it (xdotool windowclose, a window manager's forced close that spares
// the connection). Qt does not follow such a destruction: the QWindow stays "visible" with a
// native window that no longer exists, and every later show() maps nothing.
//
// Threads: main thread only (the event filter runs on the thread of Qt's event loop).

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>
#include <functional>

namespace kivo {

class X11DestroyWatch final : public QAbstractNativeEventFilter {
public:
    // Calls `destroyed` from the event loop, once per destruction, when the native window of
    // `window` is destroyed by someone other than Qt. Does nothing outside X11.
    X11DestroyWatch(QWindow& window, std::function<void()> destroyed);
    ~X11DestroyWatch() override;
    X11DestroyWatch(const X11DestroyWatch&) = delete;
    X11DestroyWatch& operator=(const X11DestroyWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWindow> window_;
    std::function<void()> destroyed_;
};

} // namespace kivo
