#include "app/quiet/KWinFocusSource.h"

#include "core/util/MainThread.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace kivo {

KWinFocusSource::KWinFocusSource(QDBusConnection bus, KWinFocusReports::Sink sink, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), reports_(std::move(sink)) {
    assertMainThread();
    const QString name = QString::fromLatin1(kKWinBusName);
    // Watching first, asking second: an owner change between the two is not missed.
    watcher_ = new QDBusServiceWatcher(name, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                reports_.ownerChanged(newOwner.toStdString());
            });
    if (QDBusConnectionInterface* daemon = bus_.interface()) {
        const QDBusReply<QString> owner = daemon->serviceOwner(name);
        if (owner.isValid()) {
            reports_.ownerChanged(owner.value().toStdString());
        }
    }
}

KWinFocusSource::~KWinFocusSource() = default;

KWinFocusReports::Verdict KWinFocusSource::report(const QString& sender,
                                                  const QString& applicationId,
                                                  const QString& windowClass, bool fullScreen) {
    assertMainThread();
    FocusedWindow window;
    window.applicationId = applicationId.toStdString();
    window.wmClass = windowClass.toStdString();
    window.fullScreen = fullScreen;
    return reports_.report(sender.toStdString(), window);
}

} // namespace kivo
