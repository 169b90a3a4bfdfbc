#include "app/lifecycle/LogindSleepWatcher.h"

namespace kivo {

LogindSleepWatcher::LogindSleepWatcher(QDBusConnection bus, std::function<void()> onWake)
    : bus_(std::move(bus)), onWake_(std::move(onWake)) {
    if (bus_.isConnected()) {
        watching_ = bus_.connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(prepareForSleep(bool)));
    }
}

void LogindSleepWatcher::prepareForSleep(bool start) {
    if (!start && onWake_) {
        onWake_();
    }
}

} // namespace kivo
