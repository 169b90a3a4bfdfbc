#include "app/instance/KivoChangeWatcher.h"

#include "app/instance/KivoDBusAdaptor.h"

#include <QDBusMessage>

namespace kivo {

KivoChangeWatcher::KivoChangeWatcher(QDBusConnection bus, Callback onChanged)
    : bus_(std::move(bus)), onChanged_(std::move(onChanged)) {
    // Any sender: the name's owner may change while watching; the path and interface are ours.
    listening_ = bus_.connect(QString(), QString::fromLatin1(kKivoObjectPath),
                              QString::fromLatin1(kKivoInterface), QStringLiteral("Changed"), this,
                              SLOT(deliver(QDBusMessage)));
}

KivoChangeWatcher::~KivoChangeWatcher() {
    if (listening_) {
        bus_.disconnect(QString(), QString::fromLatin1(kKivoObjectPath),
                        QString::fromLatin1(kKivoInterface), QStringLiteral("Changed"), this,
                        SLOT(deliver(QDBusMessage)));
    }
}

void KivoChangeWatcher::deliver(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (!onChanged_ || arguments.size() != 2 || message.signature() != QStringLiteral("sv")) {
        return;
    }
    onChanged_(arguments[0].toString(), arguments[1].value<QDBusVariant>().variant());
}

} // namespace kivo
