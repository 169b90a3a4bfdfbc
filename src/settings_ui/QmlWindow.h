#pragma once

// A top-level QML window (SettingsWindow.qml, AboutWindow.qml) behind the AppWindow interface:
// loaded from the Kivo.SettingsUi module on the first show(), centred on the screen the first
// time, then kept. Closing (the window manager's close button, Ctrl+W, Escape) hides it; show()
// puts it back at the position it was hidden at.
//
// Threads: main thread only.

#include "app/AppWindow.h"
#include "core/ports/LogSink.h"

#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <memory>
#include <optional>

class QQmlEngine;

namespace kivo {

class QmlWindow final : public AppWindow {
public:
    // `keepAlive` is shared state (the engine's owner) that must outlive the window; `engine`
    // belongs to it. `fileName` is the window's file inside the module ("SettingsWindow.qml").
    QmlWindow(std::shared_ptr<void> keepAlive, QQmlEngine& engine, QString fileName, LogSink& log);
    ~QmlWindow() override;

    void show() override;
    void close() override;
    bool isVisible() const override;

    // The loaded window, null before the first show() or when loading failed.
    QQuickWindow* window() const { return window_; }

private:
    bool load();

    std::shared_ptr<void> keepAlive_;
    QQmlEngine& engine_;
    QString fileName_;
    LogSink& log_;
    QPointer<QQuickWindow> window_;
    bool loadFailed_ = false;
    std::optional<QPoint> lastPosition_;
};

} // namespace kivo
