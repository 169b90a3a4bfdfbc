#pragma once

// The running application's interface on the session bus: io.kivo.Kivo at /io/kivo/Kivo.
// A second `kivo` calls OpenSettings on it instead of starting twice; `kivo ctl` and desktop
// shortcuts use the rest. The interface is described in resources/dbus/io.kivo.Kivo.xml (the
// installed introspection file), which the introspection data below repeats word for word.
//
// Nothing here reads anything but the settings, the muted state and why Kivo is quiet, and
// nothing logs.
//
// Threads: main thread (the bus connection's thread).

#include "app/instance/SettingsControl.h"
#include "app/quiet/KWinScriptInstaller.h"
#include "core/quiet/QuietState.h"
#include "core/settings/ChangeSignal.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QStringList>
#include <functional>

namespace kivo {

inline constexpr const char* kKivoBusName = "io.kivo.Kivo";
inline constexpr const char* kKivoObjectPath = "/io/kivo/Kivo";
inline constexpr const char* kKivoInterface = "io.kivo.Kivo";
// The error of a Set, SetMuted or ToggleMuted whose change took effect but could not be written
// to disk (it holds until Kivo quits); its message says why. A refused key or value is
// org.freedesktop.DBus.Error.InvalidArgs and changed nothing.
inline constexpr const char* kKivoErrorNotSaved = "io.kivo.Kivo.Error.NotSaved";
// The error of a PlayTestClick while no sound output runs (the sound server does not answer);
// its message says why and that Kivo keeps trying.
inline constexpr const char* kKivoErrorNoSound = "io.kivo.Kivo.Error.NoSound";

// A setting's value on the bus and back: b, d, i (the haptic pattern), s or as (a list).
QVariant toBusValue(const SettingValue& value);
// No value for a type no setting has (any integer type is taken as an integer).
std::optional<SettingValue> fromBusValue(const QVariant& value);

// What the exported methods do; set by the composition root once the delegate exists. A
// window asked for before its handler is set is opened when the handler arrives.
// It is the QDBusContext of the adaptor's calls (Qt sets the context on the exported object).
class KivoBusObject final : public QObject, public QDBusContext {
    Q_OBJECT
public:
    explicit KivoBusObject(QObject* parent = nullptr);
    void setOpenSettings(std::function<void()> handler);
    void setOpenAbout(std::function<void()> handler);
    // Plays the test click; returns why nothing could be heard (empty when it played), and a
    // PlayTestClick from the bus is then refused with NoSound and that text.
    void setPlayTestClick(std::function<QString()> handler);
    // Behind SoundOutage: the line saying no sound output runs and why; empty while it runs.
    // Each emission of `changes` (main thread) reads it again and the bus connection announces
    // a new line. `changes` must outlive this object or be unset (null) first.
    void setSoundOutage(std::function<QString()> handler, ChangeSignal<>* changes,
                        QDBusConnection bus);
    QString soundOutage() const;
    // Ends the application; a Quit that arrived before is carried out when it is set.
    void setQuit(std::function<void()> handler);
    // The settings behind Get, Set, Keys and muting; the bus connection announces Muted's
    // changes. `control` must outlive this object or be unset first.
    void setSettingsControl(SettingsControl* control, QDBusConnection bus);
    // Why Kivo is quiet, behind QuietReasons; the bus connection announces its changes.
    // `quiet` must outlive this object or be unset (null) first.
    void setQuietState(QuietState* quiet, QDBusConnection bus);
    // The lines the status menu shows for the present reasons; empty when not quiet.
    QStringList quietReasons() const;
    // Where FocusChanged goes: true when the report was taken (its sender is KWin itself).
    // Unset, every report is refused.
    using FocusReports = std::function<bool(const QString& sender, const QString& applicationId,
                                            const QString& windowClass, bool fullScreen)>;
    void setFocusReports(FocusReports handler);
    // A FocusChanged call: refused with AccessDenied unless the handler takes it.
    void focusChanged(const QString& applicationId, const QString& windowClass, bool fullScreen);
    // What InstallKWinScript does (the settings window's install, the same code); unset, the
    // call fails.
    void setInstallKWinScript(std::function<KWinScriptInstall()> handler);
    // An InstallKWinScript call: AccessDenied unless the caller runs as this process's user;
    // org.freedesktop.DBus.Error.Failed with the reason when a step failed; else the note ("" or
    // why kwinrc was not changed).
    QString installKWinScript();

    void openSettings();
    void openAbout();
    void playTestClick();
    void quit();
    SettingsControl* settingsControl() const { return control_; }
    // Answers the method call being delivered with a D-Bus error instead of its reply.
    void refuse(const QString& errorName, const QString& message) const;

signals:
    void changed(const QString& key, const QDBusVariant& value);

private:
    void announceMuted();
    void announceQuietReasons();
    void announceSoundOutage();

    std::function<void()> openSettings_;
    std::function<void()> openAbout_;
    std::function<QString()> playTestClick_;
    std::function<QString()> soundOutage_;
    QDBusConnection outageBus_{QString()};
    Subscription outageChanges_;
    QString lastSoundOutage_;
    std::function<void()> quit_;
    FocusReports focusReports_;
    std::function<KWinScriptInstall()> installKWinScript_;
    bool openSettingsPending_ = false;
    bool openAboutPending_ = false;
    bool quitPending_ = false;
    SettingsControl* control_ = nullptr;
    QDBusConnection bus_{QString()};
    bool lastMuted_ = false;
    QuietState* quiet_ = nullptr;
    QDBusConnection quietBus_{QString()};
    Subscription quietChanges_;
    QStringList lastQuietReasons_;
};

class KivoDBusAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.kivo.Kivo")
    Q_CLASSINFO("D-Bus Introspection",
                ""
                "  <interface name=\"io.kivo.Kivo\">\n"
                "    <method name=\"OpenSettings\"/>\n"
                "    <method name=\"OpenAbout\"/>\n"
                "    <method name=\"PlayTestClick\"/>\n"
                "    <method name=\"Quit\"/>\n"
                "    <method name=\"SetMuted\">\n"
                "      <arg name=\"muted\" type=\"b\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"ToggleMuted\">\n"
                "      <arg name=\"muted\" type=\"b\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"Get\">\n"
                "      <arg name=\"key\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"Set\">\n"
                "      <arg name=\"key\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"Keys\">\n"
                "      <arg name=\"keys\" type=\"as\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"FocusChanged\">\n"
                "      <arg name=\"applicationId\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"windowClass\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"fullScreen\" type=\"b\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"InstallKWinScript\">\n"
                "      <arg name=\"note\" type=\"s\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <property name=\"Muted\" type=\"b\" access=\"read\">\n"
                "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
                "value=\"true\"/>\n"
                "    </property>\n"
                "    <property name=\"QuietReasons\" type=\"as\" access=\"read\">\n"
                "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
                "value=\"true\"/>\n"
                "    </property>\n"
                "    <property name=\"SoundOutage\" type=\"s\" access=\"read\">\n"
                "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
                "value=\"true\"/>\n"
                "    </property>\n"
                "    <signal name=\"Changed\">\n"
                "      <arg name=\"key\" type=\"s\"/>\n"
                "      <arg name=\"value\" type=\"v\"/>\n"
                "    </signal>\n"
                "  </interface>\n")
    Q_PROPERTY(bool Muted READ muted)
    Q_PROPERTY(QStringList QuietReasons READ quietReasons)
    Q_PROPERTY(QString SoundOutage READ soundOutage)
public:
    explicit KivoDBusAdaptor(KivoBusObject* object);

    bool muted() const;
    QStringList quietReasons() const;
    QString soundOutage() const;

    // NOLINTBEGIN(readability-identifier-naming): the D-Bus members' names
public slots:
    void OpenSettings();
    void OpenAbout();
    void PlayTestClick();
    void Quit();
    void SetMuted(bool muted);
    bool ToggleMuted();
    QDBusVariant Get(const QString& key);
    void Set(const QString& key, const QDBusVariant& value);
    QStringList Keys();
    void FocusChanged(const QString& applicationId, const QString& windowClass, bool fullScreen);
    QString InstallKWinScript();

signals:
    void Changed(const QString& key, const QDBusVariant& value);
    // NOLINTEND(readability-identifier-naming)

private:
    // The settings, or an error reply and null while the application is still starting.
    SettingsControl* control();
    // Answers with NotSaved when the change just made could not be saved.
    void refuseIfUnsaved(const SettingsControl& settings);

    KivoBusObject* object_;
};

} // namespace kivo
