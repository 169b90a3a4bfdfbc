#pragma once

// Whether a StatusNotifierItem host shows tray icons on this session bus, asked without Qt: the
// panel's org.kde.StatusNotifierWatcher runs and reports a registered host. Qt 6 asks the same
// only once per process, when its first tray icon is made (or isSystemTrayAvailable() is
// called), and keeps the answer; an icon made before the panel is up would never reach it. So
// the status item asks here first and, where nothing could show its icon yet, makes the icon
// only when this reports a host.
//
// Threads: main thread (the bus connection's).

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

namespace kivo {

class TrayHostWatcher final : public QObject {
    Q_OBJECT
public:
    explicit TrayHostWatcher(QDBusConnection bus, QObject* parent = nullptr);
    ~TrayHostWatcher() override;
    TrayHostWatcher(const TrayHostWatcher&) = delete;
    TrayHostWatcher& operator=(const TrayHostWatcher&) = delete;

    // Asked of the watcher now (a call that blocks for at most a second): true when it runs and
    // says a host has registered with it.
    bool statusNotifierHostPresent() const;

Q_SIGNALS:
    // A host became present: the watcher started, or a host registered with it. Once per
    // appearance (a watcher that goes and comes back reports again).
    void statusNotifierHostAppeared();

private Q_SLOTS:
    void hostRegistered();

private:
    void check();

    QDBusConnection bus_;
    QDBusServiceWatcher* services_;
    bool present_ = false;
};

} // namespace kivo
