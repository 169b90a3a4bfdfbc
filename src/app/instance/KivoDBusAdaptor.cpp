#include "app/instance/KivoDBusAdaptor.h"

#include "app/quiet/QuietTexts.h"
#include "core/settings/SettingLimits.h"
#include "core/settings/SettingRules.h"

#include <malloc.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMetaType>
#include <QTimer>
#include <QVariantMap>

namespace kivo {

namespace {

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// A call carrying a key or text past the settings' limits is refused, but decoding it already
// took several copies of it (libdbus's message, QtDBus's string, ours), on this thread and the
// bus's. The allocator keeps freed blocks that large for reuse instead of returning them, so a
// 10 MB key would leave Kivo some 40 MB larger for good. Once the call and its message are gone
// (the next turn of the event loop), hand the free memory back.
void giveBackAfterOversizedCall(qsizetype characters) {
    if (characters <= static_cast<qsizetype>(setting_limits::kMaxTextBytes)) {
        return;
    }
    QTimer::singleShot(0, [] { malloc_trim(0); });
}

} // namespace

QVariant toBusValue(const SettingValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) {
        return QVariant(*b);
    }
    if (const double* d = std::get_if<double>(&value)) {
        return QVariant(*d);
    }
    if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) {
        return QVariant(static_cast<int>(*i)); // the haptic pattern: 0, 1 or 2
    }
    if (const StoredList* list = std::get_if<StoredList>(&value)) {
        QStringList items;
        for (const std::string& item : *list) {
            items << QString::fromStdString(item);
        }
        return QVariant(items); // as
    }
    return QVariant(QString::fromStdString(std::get<std::string>(value)));
}

std::optional<SettingValue> fromBusValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return SettingValue(value.toBool());
    case QMetaType::Double:
        return SettingValue(value.toDouble());
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return SettingValue(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > static_cast<qulonglong>(INT64_MAX)) {
            return std::nullopt;
        }
        return SettingValue(static_cast<std::int64_t>(u));
    }
    case QMetaType::QString:
        return SettingValue(value.toString().toStdString());
    case QMetaType::QStringList: {
        StoredList items;
        for (const QString& item : value.toStringList()) {
            items.push_back(item.toStdString());
        }
        return SettingValue(std::move(items));
    }
    default:
        return std::nullopt;
    }
}

KivoBusObject::KivoBusObject(QObject* parent) : QObject(parent) {}

void KivoBusObject::setOpenSettings(std::function<void()> handler) {
    openSettings_ = std::move(handler);
    if (openSettingsPending_ && openSettings_) {
        openSettingsPending_ = false;
        openSettings_();
    }
}

void KivoBusObject::setOpenAbout(std::function<void()> handler) {
    openAbout_ = std::move(handler);
    if (openAboutPending_ && openAbout_) {
        openAboutPending_ = false;
        openAbout_();
    }
}

void KivoBusObject::setPlayTestClick(std::function<QString()> handler) {
    playTestClick_ = std::move(handler);
}

void KivoBusObject::setSoundOutage(std::function<QString()> handler, ChangeSignal<>* changes,
                                   QDBusConnection bus) {
    outageChanges_.cancel();
    soundOutage_ = std::move(handler);
    outageBus_ = std::move(bus);
    lastSoundOutage_ = soundOutage();
    if (changes != nullptr) {
        outageChanges_ = changes->subscribe([this] { announceSoundOutage(); });
    }
}

void KivoBusObject::announceSoundOutage() {
    const QString line = soundOutage();
    if (line == lastSoundOutage_) {
        return;
    }
    lastSoundOutage_ = line;
    if (!outageBus_.isConnected()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kKivoObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kKivoInterface)
           << QVariantMap{{QStringLiteral("SoundOutage"), line}} << QStringList();
    outageBus_.send(signal);
}

QString KivoBusObject::soundOutage() const {
    return soundOutage_ ? soundOutage_() : QString();
}

void KivoBusObject::setQuit(std::function<void()> handler) {
    quit_ = std::move(handler);
    if (quitPending_ && quit_) {
        quitPending_ = false;
        quit_();
    }
}

void KivoBusObject::setSettingsControl(SettingsControl* control, QDBusConnection bus) {
    if (control_ != nullptr) {
        control_->setChangeListener({});
    }
    control_ = control;
    bus_ = std::move(bus);
    if (control_ == nullptr) {
        return;
    }
    lastMuted_ = control_->muted();
    control_->setChangeListener([this](std::string_view key, const SettingValue& value) {
        Q_EMIT changed(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                       QDBusVariant(toBusValue(value)));
        announceMuted();
    });
}

void KivoBusObject::announceMuted() {
    const bool muted = control_->muted();
    if (muted == lastMuted_ || !bus_.isConnected()) {
        lastMuted_ = muted;
        return;
    }
    lastMuted_ = muted;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kKivoObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kKivoInterface) << QVariantMap{{QStringLiteral("Muted"), muted}}
           << QStringList();
    bus_.send(signal);
}

void KivoBusObject::setQuietState(QuietState* quiet, QDBusConnection bus) {
    quietChanges_.cancel();
    quiet_ = quiet;
    quietBus_ = std::move(bus);
    lastQuietReasons_ = quietReasons();
    if (quiet_ != nullptr) {
        quietChanges_ = quiet_->changes([this] { announceQuietReasons(); });
    }
}

QStringList KivoBusObject::quietReasons() const {
    return quiet_ != nullptr ? quietReasonLines(*quiet_) : QStringList();
}

void KivoBusObject::announceQuietReasons() {
    const QStringList reasons = quietReasons();
    if (reasons == lastQuietReasons_) {
        return;
    }
    lastQuietReasons_ = reasons;
    if (!quietBus_.isConnected()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kKivoObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kKivoInterface)
           << QVariantMap{{QStringLiteral("QuietReasons"), reasons}} << QStringList();
    quietBus_.send(signal);
}

void KivoBusObject::setFocusReports(FocusReports handler) {
    focusReports_ = std::move(handler);
}

void KivoBusObject::focusChanged(const QString& applicationId, const QString& windowClass,
                                 bool fullScreen) {
    const QString sender = calledFromDBus() ? message().service() : QString();
    if (!focusReports_ || !focusReports_(sender, applicationId, windowClass, fullScreen)) {
        refuse(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
               QStringLiteral("Kivo takes focus reports only from KWin on KDE's Wayland "
                              "session."));
    }
}

void KivoBusObject::setInstallKWinScript(std::function<KWinScriptInstall()> handler) {
    installKWinScript_ = std::move(handler);
}

QString KivoBusObject::installKWinScript() {
    // It writes into the user's data and configuration folders: only the user may ask.
    if (calledFromDBus()) {
        QDBusConnectionInterface* daemon = connection().interface();
        const QDBusReply<uint> uid =
            daemon != nullptr ? daemon->serviceUid(message().service()) : QDBusReply<uint>();
        if (!uid.isValid() || uid.value() != ::getuid()) {
            refuse(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                   QStringLiteral("Only the user Kivo runs as may install its KWin script."));
            return {};
        }
    }
    if (!installKWinScript_) {
        refuse(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
               QStringLiteral("Kivo is still starting; try again in a moment."));
        return {};
    }
    const KWinScriptInstall done = installKWinScript_();
    if (!done.ok()) {
        refuse(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
               QString::fromStdString(done.detail));
        return {};
    }
    return QString::fromStdString(done.detail);
}

void KivoBusObject::refuse(const QString& errorName, const QString& message) const {
    if (calledFromDBus()) {
        sendErrorReply(errorName, message);
    }
}

void KivoBusObject::openSettings() {
    if (openSettings_) {
        openSettings_();
    } else {
        openSettingsPending_ = true;
    }
}

void KivoBusObject::openAbout() {
    if (openAbout_) {
        openAbout_();
    } else {
        openAboutPending_ = true;
    }
}

void KivoBusObject::playTestClick() {
    if (!playTestClick_) {
        return;
    }
    const QString noSound = playTestClick_();
    if (!noSound.isEmpty()) {
        refuse(QString::fromLatin1(kKivoErrorNoSound), noSound);
    }
}

void KivoBusObject::quit() {
    if (quit_) {
        quit_();
    } else {
        quitPending_ = true;
    }
}

KivoDBusAdaptor::KivoDBusAdaptor(KivoBusObject* object)
    : QDBusAbstractAdaptor(object), object_(object) {
    connect(object, &KivoBusObject::changed, this, &KivoDBusAdaptor::Changed);
}

SettingsControl* KivoDBusAdaptor::control() {
    SettingsControl* control = object_->settingsControl();
    if (control == nullptr) {
        object_->refuse(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                        QStringLiteral("Kivo is still starting; try again in a moment."));
    }
    return control;
}

bool KivoDBusAdaptor::muted() const {
    const SettingsControl* control = object_->settingsControl();
    return control != nullptr && control->muted();
}

QStringList KivoDBusAdaptor::quietReasons() const {
    return object_->quietReasons();
}

QString KivoDBusAdaptor::soundOutage() const {
    return object_->soundOutage();
}

void KivoDBusAdaptor::OpenSettings() {
    object_->openSettings();
}

void KivoDBusAdaptor::OpenAbout() {
    object_->openAbout();
}

void KivoDBusAdaptor::PlayTestClick() {
    object_->playTestClick();
}

void KivoDBusAdaptor::Quit() {
    object_->quit();
}

void KivoDBusAdaptor::SetMuted(bool mute) {
    if (SettingsControl* settings = control()) {
        settings->setMuted(mute);
        refuseIfUnsaved(*settings);
    }
}

bool KivoDBusAdaptor::ToggleMuted() {
    SettingsControl* settings = control();
    if (settings == nullptr) {
        return false;
    }
    const bool muted = settings->toggleMuted();
    refuseIfUnsaved(*settings);
    return muted;
}

void KivoDBusAdaptor::refuseIfUnsaved(const SettingsControl& settings) {
    if (!settings.saveProblem().empty()) {
        object_->refuse(
            QString::fromLatin1(kKivoErrorNotSaved),
            QStringLiteral("Kivo is %1 but could not save it (%2); it holds until Kivo "
                           "quits.")
                .arg(settings.muted() ? QStringLiteral("muted") : QStringLiteral("unmuted"),
                     QString::fromStdString(settings.saveProblem())));
    }
}

QDBusVariant KivoDBusAdaptor::Get(const QString& key) {
    SettingsControl* settings = control();
    if (settings == nullptr) {
        return {};
    }
    giveBackAfterOversizedCall(key.size());
    const Result<SettingValue> found = settings->get(key.toStdString());
    if (!found) {
        object_->refuse(kInvalidArgs, QString::fromStdString(found.error()));
        return {};
    }
    return QDBusVariant(toBusValue(*found));
}

void KivoDBusAdaptor::Set(const QString& key, const QDBusVariant& value) {
    SettingsControl* settings = control();
    if (settings == nullptr) {
        return;
    }
    qsizetype valueSize = 0;
    if (value.variant().typeId() == QMetaType::QString) {
        valueSize = value.variant().toString().size();
    } else if (value.variant().typeId() == QMetaType::QStringList) {
        for (const QString& item : value.variant().toStringList()) {
            valueSize += item.size();
        }
    }
    giveBackAfterOversizedCall(std::max(key.size(), valueSize));
    const std::string name = key.toStdString();
    const auto converted = fromBusValue(value.variant());
    if (!converted) {
        object_->refuse(kInvalidArgs,
                        QString::fromStdString(quotedKey(name)) +
                            QStringLiteral(" takes a boolean, a number, a string or a list of "
                                           "strings; a value of D-Bus type %1 is none of them.")
                                .arg(QString::fromLatin1(value.variant().typeName())));
        return;
    }
    const Result<SettingValue> held = settings->set(name, *converted);
    if (!held) {
        object_->refuse(kInvalidArgs, QString::fromStdString(held.error()));
    } else if (!settings->saveProblem().empty()) {
        object_->refuse(QString::fromLatin1(kKivoErrorNotSaved),
                        QString::fromStdString(settings->unsavedMessage(name, *held)));
    }
}

void KivoDBusAdaptor::FocusChanged(const QString& applicationId, const QString& windowClass,
                                   bool fullScreen) {
    giveBackAfterOversizedCall(std::max(applicationId.size(), windowClass.size()));
    object_->focusChanged(applicationId, windowClass, fullScreen);
}

QString KivoDBusAdaptor::InstallKWinScript() {
    return object_->installKWinScript();
}

QStringList KivoDBusAdaptor::Keys() {
    QStringList keys;
    if (SettingsControl* settings = control()) {
        for (const auto& key : settings->keys()) {
            keys << QString::fromStdString(key);
        }
    }
    return keys;
}

} // namespace kivo
