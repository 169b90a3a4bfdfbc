#include "app/instance/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace kivo {

namespace {

// How long a second instance waits for the first to answer OpenSettings.
constexpr int kCallTimeoutMs = 5000;

} // namespace

const char* toString(SingleInstance::Role role) {
    switch (role) {
    case SingleInstance::Role::first:
        return "first";
    case SingleInstance::Role::alreadyRunning:
        return "alreadyRunning";
    case SingleInstance::Role::alreadyLocked:
        return "alreadyLocked";
    case SingleInstance::Role::failed:
        return "failed";
    }
    return "?";
}

SingleInstance::SingleInstance(QDBusConnection bus, QString lockDirectory)
    : bus_(std::move(bus)), lockDirectory_(std::move(lockDirectory)) {}

SingleInstance::~SingleInstance() {
    if (ownsName_) {
        bus_.unregisterService(QString::fromLatin1(kKivoBusName));
        bus_.unregisterObject(QString::fromLatin1(kKivoObjectPath));
    }
    if (lockFd_ >= 0) {
        close(lockFd_); // releases the lock; the file stays for the next run
    }
}

SingleInstance::Role SingleInstance::claim() {
    return bus_.isConnected() ? claimOnBus() : claimLock();
}

SingleInstance::Role SingleInstance::claimOnBus() {
    // The object is exported before the name is taken, so a caller that sees the name always
    // finds the method.
    object_ = std::make_unique<KivoBusObject>();
    new KivoDBusAdaptor(object_.get()); // owned by the object
    const QString path = QString::fromLatin1(kKivoObjectPath);
    if (!bus_.registerObject(path, object_.get(), QDBusConnection::ExportAdaptors)) {
        error_ = QStringLiteral("cannot export %1 on the session bus").arg(path);
        object_.reset();
        return Role::failed;
    }
    const auto reply = bus_.interface()->registerService(
        QString::fromLatin1(kKivoBusName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        ownsName_ = true;
        return Role::first;
    }
    bus_.unregisterObject(path);
    object_.reset();
    if (!reply.isValid()) {
        error_ = QStringLiteral("cannot own %1 on the session bus: %2")
                     .arg(QString::fromLatin1(kKivoBusName), reply.error().message());
        return Role::failed;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kKivoBusName), path,
                                                       QString::fromLatin1(kKivoInterface),
                                                       QStringLiteral("OpenSettings"));
    const QDBusMessage answer = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        error_ = QStringLiteral("Kivo is already running but did not answer: %1")
                     .arg(answer.errorMessage());
        return Role::failed;
    }
    return Role::alreadyRunning;
}

SingleInstance::Role SingleInstance::claimLock() {
    QString directory = lockDirectory_;
    if (directory.isEmpty()) {
        directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    }
    if (directory.isEmpty()) {
        directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (directory.isEmpty()) {
        error_ = QStringLiteral("no session bus and no runtime directory for a lock");
        return Role::failed;
    }
    lockPath_ = QDir(directory).filePath(QStringLiteral("kivo.lock"));
    const QByteArray file = QFile::encodeName(lockPath_);
    // O_NOFOLLOW: the lock is ours, never a file a link points at.
    lockFd_ = open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        error_ = QStringLiteral("cannot open %1: %2")
                     .arg(lockPath_, QString::fromLocal8Bit(std::strerror(errno)));
        return Role::failed;
    }
    if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        return Role::first;
    }
    const int why = errno;
    close(lockFd_);
    lockFd_ = -1;
    if (why == EWOULDBLOCK) {
        return Role::alreadyLocked;
    }
    error_ = QStringLiteral("cannot lock %1: %2")
                 .arg(lockPath_, QString::fromLocal8Bit(std::strerror(why)));
    return Role::failed;
}

} // namespace kivo
