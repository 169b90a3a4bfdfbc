#pragma once

// Keeps Kivo quiet on the lock screen and while another session is in front: a tool that hears
// every key must not play the rhythm of the password typed into the locker. Always on; there
// is no setting.
//
// Sources, all signals on the main thread's event loop (no timer, no wake-up while nothing
// changes):
//   - logind on the system bus: the session's LockedHint and Active properties
//     (org.freedesktop.login1.Session, PropertiesChanged; re-read when they are announced
//     without their values). The session is the one this process belongs to, or, for a Kivo
//     started outside any session (a user service), the user's display session.
//   - the desktop's screensaver on the session bus, for lockers that do not set logind's hint:
//     ActiveChanged of org.freedesktop.ScreenSaver and of GNOME's, Cinnamon's, MATE's and
//     Xfce's own interfaces, each taken only from the owner of its name, and each one's
//     GetActive where it runs (at start and whenever its name gets a new owner); one that
//     leaves the bus counts as inactive.
// Reports: screenLocked while LockedHint or a screensaver is active; otherSession while the
// session is not Active. Both silence everything.
//
// Starting asks its questions without waiting for the answers (launch does not wait for
// logind). Where logind or the session cannot be found it logs one line and follows the
// screensaver alone; Kivo then sounds as before wherever nothing says the screen is locked.
//
// States of the logind half (`LogindState`):
//   finding   -> following  the session's path found (by process, else the user's display)
//   finding   -> unavailable no system bus, no logind, no session (the one log line)
//   following -> following  each PropertiesChanged / answer to GetAll
//
// Threads: main thread only.

#include "core/ports/LogSink.h"
#include "core/quiet/QuietState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <array>

class QDBusServiceWatcher;

namespace kivo {

class LockWatcher final : public QObject {
    Q_OBJECT
public:
    enum class LogindState : std::uint8_t { finding, following, unavailable };

    // `system` and `session`: the buses (tests pass private ones); `quiet` and `log` must
    // outlive the watcher. Clears its reasons when it goes.
    LockWatcher(QDBusConnection system, QDBusConnection session, QuietState& quiet, LogSink& log);
    ~LockWatcher() override;

    LogindState logindState() const { return logindState_; }
    const QString& sessionPath() const { return sessionPath_; }

private slots:
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void screensaverActiveChanged(bool active, const QDBusMessage& message);
    void screensaverOwnerChanged(const QString& service, const QString& oldOwner,
                                 const QString& newOwner);

private:
    static constexpr std::size_t kScreensaverCount = 5;
    void askScreensaver(std::size_t index);
    void findSession();
    void askDisplaySession(const QString& byProcess);
    void follow(const QString& path);
    void readSession();
    void take(const QVariantMap& properties);
    void giveUp(const QString& why);
    void publish();

    QDBusConnection system_;
    QDBusConnection session_;
    QuietState& quiet_;
    LogSink& log_;
    LogindState logindState_ = LogindState::finding;
    QString sessionPath_;
    bool lockedHint_ = false;
    bool active_ = true;
    std::array<bool, kScreensaverCount> screensaverActive_{}; // by kScreensavers' order
    QDBusServiceWatcher* screensaverOwners_ = nullptr;
};

constexpr const char* toString(LockWatcher::LogindState state) {
    switch (state) {
    case LockWatcher::LogindState::finding:
        return "finding";
    case LockWatcher::LogindState::following:
        return "following";
    case LockWatcher::LogindState::unavailable:
        return "unavailable";
    }
    return "unknown";
}

} // namespace kivo
