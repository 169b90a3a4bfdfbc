#pragma once

// A top-level QML window (SettingsWindow.qml, AboutWindow.qml) behind the AppWindow interface:
// loaded from the Kivo.SettingsUi module on the first show(), then kept. Closing (the window
// manager's close button, Ctrl+W, Escape) hides it; show() puts it back where it was hidden.
//
// It keeps the size its QML asks for (fixed: neither larger nor smaller), shorter or narrower
// only where the work area of its screen is (the content scrolls then; WindowPlacement.h), and
// it opens centred in that work area on the screen with the pointer, frame included. It
// carries the application's icon and draws with the application's palette (WindowPalette.h). Where
// its QML cannot be loaded (a Qt Quick module missing, a broken installation) it logs one line
// naming the cause, and every show() tells the user in a message box titled like the window
// instead; the process goes on. A native window destroyed from outside (X11) is made again by the
// next show(), with the state the window had.
//
// Threads: main thread only.

#include "app/AppWindow.h"
#include "core/ports/LogSink.h"

#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QMessageBox;
class QQmlEngine;

namespace kivo {

class X11DestroyWatch;

class QmlWindow final : public AppWindow {
public:
    // `keepAlive` is shared state (the engine's owner) that must outlive the window; `engine`
    // belongs to it. `fileName` is the window's file inside the module ("SettingsWindow.qml");
    // `title` is what the user knows it by (the failure message's title).
    QmlWindow(std::shared_ptr<void> keepAlive, QQmlEngine& engine, QString fileName, QString title,
              LogSink& log);
    ~QmlWindow() override;

    void show() override;
    void close() override;
    bool isVisible() const override;

    // The loaded window, null before the first show() or when loading failed.
    QQuickWindow* window() const { return window_; }
    // The message shown in its place when loading failed (null until then, and without a
    // QApplication to show one with).
    QMessageBox* failureMessage() const;

private:
    bool load();
    void showFailure();
    // Sizes the window for its screen's work area and positions it: centred in it when `at` is
    // empty, else at `at`, moved into the work area where `into` (the first placement, once the
    // frame is known) or left exactly there (where the user left it) while that is on a screen.
    void place(std::optional<QPoint> at, bool into);
    void recreateAfterOutsideDestruction();

    std::shared_ptr<void> keepAlive_;
    QQmlEngine& engine_;
    QString fileName_;
    QString title_;
    LogSink& log_;
    QPointer<QQuickWindow> window_;
    QSize wanted_;
    bool loadFailed_ = false;
    QString failureText_;
    std::unique_ptr<QMessageBox> failure_;
    std::optional<QPoint> lastPosition_;
    // The first showing is placed before the window manager has framed the window; once the
    // frame is known it is placed again, for the frame to lie in the work area too.
    bool awaitingFrame_ = false;
    bool destroyedOutside_ = false;
    std::unique_ptr<X11DestroyWatch> destroyWatch_;
};

} // namespace kivo
