#include "app/instance/KivoChangeWatcher.h"

#include "app/instance/KivoDBusAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace kivo {

KivoChangeWatcher::KivoChangeWatcher(QDBusConnection bus, Callback onChanged)
    : bus_(std::move(bus)), onChanged_(std::move(onChanged)),
      owners_(new QDBusServiceWatcher(QString::fromLatin1(kKivoBusName), bus_,
                                      QDBusServiceWatcher::WatchForOwnerChange, this)) {
    connect(owners_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { follow(newOwner); });
    // Asked once the owner watcher exists, so a change in between is not missed.
    QString owner;
    if (QDBusConnectionInterface* daemon = bus_.interface()) {
        const QDBusReply<QString> reply = daemon->serviceOwner(QString::fromLatin1(kKivoBusName));
        if (reply.isValid()) {
            owner = reply.value();
        }
    }
    follow(owner);
}

KivoChangeWatcher::~KivoChangeWatcher() {
    follow(QString());
}

bool KivoChangeWatcher::matchOwner(bool connect) {
    const QString path = QString::fromLatin1(kKivoObjectPath);
    const QString interface = QString::fromLatin1(kKivoInterface);
    const QString name = QStringLiteral("Changed");
    return connect
               ? bus_.connect(owner_, path, interface, name, this, SLOT(deliver(QDBusMessage)))
               : bus_.disconnect(owner_, path, interface, name, this, SLOT(deliver(QDBusMessage)));
}

void KivoChangeWatcher::follow(const QString& owner) {
    if (!owner_.isEmpty() && listening_) {
        matchOwner(false);
    }
    owner_ = owner;
    // Nobody to hear while the name has no owner: that is not a refusal.
    listening_ = owner_.isEmpty() || matchOwner(true);
}

void KivoChangeWatcher::deliver(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (!onChanged_ || owner_.isEmpty() || message.service() != owner_ || arguments.size() != 2 ||
        message.signature() != QStringLiteral("sv")) {
        return;
    }
    onChanged_(arguments[0].toString(), arguments[1].value<QDBusVariant>().variant());
}

} // namespace kivo
