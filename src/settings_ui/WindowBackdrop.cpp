#include "settings_ui/WindowBackdrop.h"

#include "core/util/MainThread.h"
#include "settings_ui/X11Compositor.h"

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QWindow>

namespace kivo {
namespace {

void* x11Display() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}

} // namespace

Backdrop prepareBackdrop(QWindow& window) {
    assertMainThread();
    Backdrop backdrop;
    void* display = x11Display();
    if (display == nullptr || !x11::compositorRunning(display) || !x11::blurAnnounced(display)) {
        return backdrop;
    }
    QSurfaceFormat format = window.requestedFormat();
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    backdrop.translucent = x11::requestBlurBehind(display, window.winId());
    return backdrop;
}

} // namespace kivo
