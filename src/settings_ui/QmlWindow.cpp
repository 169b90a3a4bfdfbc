#include "settings_ui/QmlWindow.h"

#include "core/util/MainThread.h"
#include "settings_ui/EngineContext.h"
#include "settings_ui/SettingsBinding.h"
#include "settings_ui/WindowBackdrop.h"
#include "settings_ui/WindowPalette.h"
#include "settings_ui/WindowPlacement.h"
#include "settings_ui/X11DestroyWatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>

namespace kivo {
namespace {

// The frame the window manager last put around one of these windows: the best guess for the
// next window's frame before the manager has framed it.
QMargins& lastKnownFrame() {
    static QMargins frame;
    return frame;
}

// The application's icon: the theme's io.kivo.Kivo (installed with the package), else the
// logo built into the windows.
QIcon kivoIcon() {
    if (!QGuiApplication::windowIcon().isNull()) {
        return QGuiApplication::windowIcon();
    }
    return QIcon::fromTheme(QStringLiteral("io.kivo.Kivo"),
                            QIcon(QStringLiteral(":/kivo/LumroLogo.svg")));
}

// The Qt Quick module the errors name as missing ('module "QtQuick.Layouts" is not installed',
// 'module "QtQuick.Controls" plugin "qtquickcontrols2plugin" not found'); empty when none.
QString missingModule(const QList<QQmlError>& errors) {
    static const QRegularExpression named(QStringLiteral("module \"([^\"]+)\""));
    for (const QQmlError& error : errors) {
        if (const auto match = named.match(error.description()); match.hasMatch()) {
            return match.captured(1);
        }
    }
    return {};
}

} // namespace

QmlWindow::QmlWindow(std::shared_ptr<void> keepAlive, QQmlEngine& engine, QString fileName,
                     QString title, LogSink& log)
    : keepAlive_(std::move(keepAlive)), engine_(engine), fileName_(std::move(fileName)),
      title_(std::move(title)), log_(log) {
    assertMainThread();
}

QmlWindow::~QmlWindow() {
    assertMainThread();
    destroyWatch_.reset();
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
        const QList<QQmlError> errors = component.errors();
        QStringList reasons;
        for (const QQmlError& error : errors) {
            reasons.append(error.toString());
        }
        log_.write(fileName_.toStdString() + " could not be loaded: " +
                   (reasons.isEmpty() ? std::string("not a window")
                                      : reasons.join(QStringLiteral("; ")).toStdString()));
        const QString module = missingModule(errors);
        failureText_ =
            module.isEmpty()
                ? QCoreApplication::translate("QmlWindow",
                                              "Its layout could not be loaded. Installing Kivo's "
                                              "package again should repair it; Kivo keeps running "
                                              "meanwhile.")
                : QCoreApplication::translate("QmlWindow",
                                              "The Qt Quick module “%1” is not installed. "
                                              "Installing Kivo's package again brings it back; "
                                              "Kivo keeps running meanwhile.")
                      .arg(module);
        if (!reasons.isEmpty()) {
            failureText_ += QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n'));
        }
        return false;
    }
    QQmlEngine::setObjectOwnership(window_, QQmlEngine::CppOwnership);

    window_->setProperty("translucent", prepareBackdrop(*window_).translucent);
    window_->setIcon(kivoIcon());
    followApplicationPalette(*window_);
    wanted_ = window_->size();

    QObject::connect(window_, &QWindow::visibleChanged, window_, [this](bool visible) {
        if (!visible && window_ != nullptr) {
            lastPosition_ = window_->position();
        }
    });
    // What the window says about the machine is asked again whenever the user comes to it.
    QObject::connect(window_, &QWindow::activeChanged, window_, [this] {
        if (SettingsBinding* binding = attachedSettingsBinding(&engine_);
            binding != nullptr && window_ != nullptr && window_->isActive()) {
            binding->refreshMachineFacts();
        }
    });
    // The window manager moves the window by its frame once it has framed it: centred again
    // then, with the frame known (the user cannot have moved it yet).
    const auto framed = [this] {
        if (window_ == nullptr || !window_->isVisible()) {
            return;
        }
        if (const QMargins frame = window_->frameMargins(); !frame.isNull()) {
            lastKnownFrame() = frame;
            if (awaitingFrame_) {
                awaitingFrame_ = false;
                place(std::nullopt, true);
            }
        }
    };
    QObject::connect(window_, &QWindow::xChanged, window_, framed);
    QObject::connect(window_, &QWindow::yChanged, window_, framed);
    destroyWatch_ =
        std::make_unique<X11DestroyWatch>(*window_, [this] { recreateAfterOutsideDestruction(); });

    place(std::nullopt, true);
    awaitingFrame_ = true;
    return true;
}

void QmlWindow::place(std::optional<QPoint> at, bool into) {
    QScreen* screen = QGuiApplication::screenAt(at ? *at : QCursor::pos());
    if (at && screen == nullptr) {
        at.reset(); // its screen has gone: centred on one that is there
        screen = QGuiApplication::screenAt(QCursor::pos());
    }
    if (screen == nullptr) {
        screen =
            window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QMargins known = window_->frameMargins();
    const QMargins frame = known.isNull() ? lastKnownFrame() : known;
    QRect geometry = placeInWorkArea(wanted_, frame, screen->availableGeometry(), at);
    if (at && !into) {
        geometry.moveTopLeft(*at);
    }
    // Fixed at that size: the bounds first opened, then closed around it.
    if (window_->minimumSize() != geometry.size() || window_->maximumSize() != geometry.size()) {
        window_->setMinimumSize(QSize(1, 1));
        window_->setMaximumSize(geometry.size());
        window_->setMinimumSize(geometry.size());
    }
    if (window_->screen() != screen) {
        window_->setScreen(screen);
    }
    if (known.isNull()) {
        // Not framed yet: the frame's corner is what the window manager is asked to honour.
        window_->resize(geometry.size());
        window_->setFramePosition(geometry.topLeft() - QPoint(frame.left(), frame.top()));
    } else {
        window_->setGeometry(geometry);
    }
}

void QmlWindow::recreateAfterOutsideDestruction() {
    if (window_ == nullptr || !window_->isVisible()) {
        return;
    }
    log_.write(fileName_.toStdString() +
               ": its window was destroyed from outside; the next opening makes it again.");
    lastPosition_ = window_->position();
    destroyedOutside_ = true;
    // Releases what Qt held for the dead native window; the QML items and their state stay.
    window_->destroy();
}

QMessageBox* QmlWindow::failureMessage() const {
    return failure_.get();
}

void QmlWindow::showFailure() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return; // no widgets to tell the user with: the log line is all there is
    }
    if (!failure_) {
        failure_ = std::make_unique<QMessageBox>(
            QMessageBox::Warning, title_,
            QCoreApplication::translate("QmlWindow", "%1 cannot be shown: a part of Qt that "
                                                     "Kivo needs is missing.")
                .arg(title_),
            QMessageBox::Close);
        failure_->setObjectName(QStringLiteral("windowLoadFailure"));
        failure_->setInformativeText(failureText_);
        failure_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        failure_->setWindowIcon(kivoIcon());
        failure_->setWindowModality(Qt::NonModal);
    }
    failure_->show();
    failure_->raise();
    failure_->activateWindow();
}

void QmlWindow::show() {
    assertMainThread();
    if (!load()) {
        showFailure();
        return;
    }
    if (SettingsBinding* binding = attachedSettingsBinding(&engine_)) {
        binding->refreshMachineFacts();
    }
    if (window_->isVisible()) {
        window_->raise(); // already shown, perhaps behind other windows
    } else {
        if (destroyedOutside_) {
            // A new native window: the alpha channel and the blur request go with it again.
            destroyedOutside_ = false;
            window_->setProperty("translucent", prepareBackdrop(*window_).translucent);
        }
        if (lastPosition_) {
            place(*lastPosition_, false); // where it was left, sized for the work area now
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
