#pragma once

// The focus on KDE's Wayland session, where KWin tells it only through a script that the user
// installs (resources/kwin/kivo-focus): the script calls FocusChanged on Kivo's bus interface,
// which hands the call here. The sender check and the staleness rule are KWinFocusReports'; this
// object follows who owns org.kde.KWin on the session bus (NameOwnerChanged, through a
// QDBusServiceWatcher, and the owner asked once at start).
//
// Threads: main thread only (the bus connection's thread).

#include "core/quiet/KWinFocusReports.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace kivo {

class KWinFocusSource final : public QObject {
    Q_OBJECT
public:
    KWinFocusSource(QDBusConnection bus, KWinFocusReports::Sink sink, QObject* parent = nullptr);
    ~KWinFocusSource() override;

    // A FocusChanged call from `sender` (its unique name).
    KWinFocusReports::Verdict report(const QString& sender, const QString& applicationId,
                                     const QString& windowClass, bool fullScreen);
    // Whether KWin (the script) has reported since it took its name.
    bool reporting() const { return reports_.reporting(); }

private:
    QDBusConnection bus_;
    KWinFocusReports reports_;
    QDBusServiceWatcher* watcher_ = nullptr;
};

} // namespace kivo
