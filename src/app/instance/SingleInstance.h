#pragma once

// One Kivo per user session. The first process owns the session-bus name io.kivo.Kivo and
// exports KivoBusObject; a later one asks it to open Settings and ends. Without a session bus
// an exclusive lock on $XDG_RUNTIME_DIR/kivo.lock does the same job (without the Settings
// request: there is no one to ask).
//
// Threads: main thread, after the Qt application object exists.

#include "app/instance/KivoDBusAdaptor.h"

#include <QDBusConnection>
#include <QString>
#include <memory>

namespace kivo {

class SingleInstance {
public:
    enum class Role {
        first,          // this process is the instance; it owns the name or the lock
        alreadyRunning, // another instance runs and was asked to open Settings
        alreadyLocked,  // another instance holds the lock (no session bus to ask it)
        failed,         // neither the name nor the lock could be had; see error()
    };

    // `bus`: the session bus (tests pass a private one). `lockDirectory` empty:
    // $XDG_RUNTIME_DIR, else Qt's runtime location.
    SingleInstance(QDBusConnection bus, QString lockDirectory = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Role claim();
    // The exported object while this process is the instance on the bus, else nullptr.
    KivoBusObject* busObject() const { return object_.get(); }
    const QString& error() const { return error_; }
    // The lock file used when there was no bus (empty otherwise).
    const QString& lockPath() const { return lockPath_; }

private:
    Role claimOnBus();
    Role claimLock();

    QDBusConnection bus_;
    QString lockDirectory_;
    std::unique_ptr<KivoBusObject> object_;
    bool ownsName_ = false;
    int lockFd_ = -1;
    QString lockPath_;
    QString error_;
};

const char* toString(SingleInstance::Role role);

} // namespace kivo
