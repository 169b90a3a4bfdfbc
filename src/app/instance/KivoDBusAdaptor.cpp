#include "app/instance/KivoDBusAdaptor.h"

namespace kivo {

KivoBusObject::KivoBusObject(QObject* parent) : QObject(parent) {}

void KivoBusObject::setOpenSettings(std::function<void()> handler) {
    openSettings_ = std::move(handler);
    if (openSettingsPending_ && openSettings_) {
        openSettingsPending_ = false;
        openSettings_();
    }
}

void KivoBusObject::openSettings() {
    if (openSettings_) {
        openSettings_();
    } else {
        openSettingsPending_ = true;
    }
}

KivoDBusAdaptor::KivoDBusAdaptor(KivoBusObject* object)
    : QDBusAbstractAdaptor(object), object_(object) {}

void KivoDBusAdaptor::OpenSettings() {
    object_->openSettings();
}

} // namespace kivo
