#include "settings_ui/QmlWindow.h"

#include "core/util/MainThread.h"
#include "settings_ui/WindowBackdrop.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace kivo {

QmlWindow::QmlWindow(std::shared_ptr<void> keepAlive, QQmlEngine& engine, QString fileName,
                     LogSink& log)
    : keepAlive_(std::move(keepAlive)), engine_(engine), fileName_(std::move(fileName)), log_(log) {
    assertMainThread();
}

QmlWindow::~QmlWindow() {
    assertMainThread();
    // Before the engine (kept alive by keepAlive_) goes. Cleared first: the window's destructor
    // hides it, and the visibility handler must find no window rather than one half destroyed.
    QQuickWindow* window = window_.data();
    window_.clear();
    delete window;
}

bool QmlWindow::load() {
    if (window_ != nullptr) {
        return true;
    }
    if (loadFailed_) {
        return false;
    }
    QQmlComponent component(&engine_,
                            QUrl(QStringLiteral("qrc:/qt/qml/Kivo/SettingsUi/qml/") + fileName_));
    QObject* object = component.create();
    window_ = qobject_cast<QQuickWindow*>(object);
    if (window_ == nullptr) {
        delete object;
        loadFailed_ = true;
        std::string reasons;
        for (const QQmlError& error : component.errors()) {
            reasons += (reasons.empty() ? "" : "; ") + error.toString().toStdString();
        }
        log_.write(fileName_.toStdString() + " could not be loaded: " +
                   (reasons.empty() ? std::string("not a window") : reasons));
        return false;
    }
    QQmlEngine::setObjectOwnership(window_, QQmlEngine::CppOwnership);

    const Backdrop backdrop = prepareBackdrop(*window_);
    window_->setProperty("translucent", backdrop.translucent);
    window_->setProperty("blurred", backdrop.blurred);

    // Centred on the screen the first time.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->setPosition(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
    }
    QObject::connect(window_, &QWindow::visibleChanged, window_, [this](bool visible) {
        if (!visible && window_ != nullptr) {
            lastPosition_ = window_->position();
        }
    });
    return true;
}

void QmlWindow::show() {
    assertMainThread();
    if (!load()) {
        return;
    }
    if (window_->isVisible()) {
        window_->raise(); // already shown, perhaps behind other windows
    } else {
        if (lastPosition_) {
            window_->setPosition(*lastPosition_);
        }
        window_->show(); // mapping a window puts it on top
    }
    window_->requestActivate();
}

void QmlWindow::close() {
    assertMainThread();
    if (window_ != nullptr) {
        window_->hide();
    }
}

bool QmlWindow::isVisible() const {
    assertMainThread();
    return window_ != nullptr && window_->isVisible();
}

} // namespace kivo
