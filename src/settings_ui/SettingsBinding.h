#pragma once

// The one object the settings window's QML binds to (QML singleton `KivoSettings` of the module
// Kivo.SettingsUi). It holds no copy of any setting:
//   - every setting is a Qt property generated from the settings table (SettingsTable.h), read
//     from and assigned through AppSettings::assign, so an assignment is checked, persisted and
//     announced exactly as one over the session bus; each property's NOTIFY signal fires on
//     every assignment, whoever made it (tray menu, restoreDefaults, C++), because the binding
//     subscribes to the store's change streams. A Double setting (a volume slider) saves
//     coalesced while it is dragged; finishDrag() saves what is left when the drag ends;
//   - the choices are lists of {value, text, subtitle, ...} in declaration order, for the
//     pickers, their texts in the user's language (app/ChoiceTexts.h);
//   - the application's actions are invokables over AppEnvironment's slots and the
//     input-monitoring hook; an absent slot or hook makes the action do nothing.
//
// Types in QML: Bool settings are bool, Double settings double, hapticPattern an int (its raw
// value 0, 1, 2), the enumerations a string (their raw value: "Wub", "Metallic Tick", ...),
// typingPack a string, quietApps a list of strings (its rules' texts, "steam.desktop:everything").
// Assigning a value the setting does not take (SettingRules.h) is refused:
// one log line, the store keeps its value and the property notifies, so the control snaps
// back.
//
// Threads: main thread only (the settings store's thread).

#include "app/AppEnvironment.h"
#include "core/settings/SettingInfo.h"
#include "core/settings/SettingsTable.h"
#include "core/util/Random.h"
#include "settings_ui/BuildInfo.h"

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QJSEngine;
class QQmlEngine;

// The Qt type each storage column reaches QML as.
#define KIVO_UI_TYPE_Bool bool
#define KIVO_UI_TYPE_Double double
#define KIVO_UI_TYPE_Integer int
#define KIVO_UI_TYPE_RawString QString
#define KIVO_UI_TYPE_String QString
#define KIVO_UI_TYPE_List QStringList
#define KIVO_UI_TYPE(storage) KIVO_UI_TYPE_##storage

namespace kivo {

class AppSettings;
class FileChooser;
class LogSink;
class PackLibrary;

class SettingsBinding : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(KivoSettings)
    QML_SINGLETON

#define KIVO_UI_PROPERTY(property, key, storage, type, fallback, field, scope, reset)              \
    Q_PROPERTY(KIVO_UI_TYPE(storage)                                                               \
                   property READ property WRITE set_##property NOTIFY property##Changed FINAL)
    KIVO_SETTINGS_TABLE(KIVO_UI_PROPERTY)
#undef KIVO_UI_PROPERTY

    // The pickers' options, in declaration order. Every entry has `value` (what the setting
    // property takes: the raw value), `text` (the row's label) and `subtitle` (the caption under
    // the picker, "" where the choice has none), both in the user's language and built again
    // when it changes (optionsChanged), plus the sample names its previews play:
    //   hapticTickSoundOptions: sampleName            ("__tick_metallic")
    //   typingProfileOptions:   previewSample         ("key_modern_1")
    //   mouseThemeOptions:      previewSample, doubleClickSample, rightClickSample
    //                           (the random click: mouseClickSample(theme))
    //   gestureThemeOptions:    leftSample, rightSample, upSample, downSample
    Q_PROPERTY(
        QVariantList hapticPatternOptions READ hapticPatternOptions NOTIFY optionsChanged FINAL)
    Q_PROPERTY(
        QVariantList hapticTickSoundOptions READ hapticTickSoundOptions NOTIFY optionsChanged FINAL)
    Q_PROPERTY(QVariantList voiceOptions READ voiceOptions NOTIFY optionsChanged FINAL)
    Q_PROPERTY(
        QVariantList typingProfileOptions READ typingProfileOptions NOTIFY optionsChanged FINAL)
    Q_PROPERTY(QVariantList mouseThemeOptions READ mouseThemeOptions NOTIFY optionsChanged FINAL)
    Q_PROPERTY(
        QVariantList gestureThemeOptions READ gestureThemeOptions NOTIFY optionsChanged FINAL)
    Q_PROPERTY(
        QVariantList callQuietScopeOptions READ callQuietScopeOptions NOTIFY optionsChanged FINAL)
    Q_PROPERTY(QVariantList outputOnlyOptions READ outputOnlyOptions NOTIFY optionsChanged FINAL)
    // The options of `outputDevice`: first the system default {value: "", text: "Follow the
    // system default"}, then every sink the sound server lists {value: its stable name, text:
    // what the server calls it}, and a chosen device that is not connected {value: its name,
    // text: "<name> (not connected)"} last. Only the default while the server lists none (or
    // the environment has no output routing).
    Q_PROPERTY(
        QVariantList outputDeviceOptions READ outputDeviceOptions NOTIFY outputDevicesChanged FINAL)
    // One line under the device picker, "" when there is nothing to say: the chosen device is
    // away and the default plays, the sound goes to a Bluetooth device (its own delay), the
    // sound server lists no devices, or no server answers at all (nothing plays until it is
    // back).
    Q_PROPERTY(QString outputDeviceNote READ outputDeviceNote NOTIFY outputDevicesChanged FINAL)
    Q_PROPERTY(
        QVariantList typingVariationOptions READ typingVariationOptions NOTIFY optionsChanged FINAL)
    // The drag previews' samples, "drag_start" and "drag_drop" (the looping ambience has none).
    Q_PROPERTY(QString dragStartSample READ dragStartSample CONSTANT FINAL)
    Q_PROPERTY(QString dragDropSample READ dragDropSample CONSTANT FINAL)

    // The imported keyboard sound packs, the options of `typingPack` (the selected pack's id,
    // "" = the built-in profile): {value: id, text: the pack's name, subtitle: "", format: how
    // `kivo pack` names its format ("profile.yaml"), byScanCode: a folder of scan-code WAV files,
    // author, license: "" where the pack gives none, releaseSounds: it has key-release sounds,
    // and what its import found: measured (its presses' loudness was measured), gainDb (the
    // level that brings them to the built-in sounds'), clippedFiles, problems (how many
    // warnings), warnings (the first of them, as `kivo pack` prints them)}, by id.
    // "Built-in" is the window's own option, not in the list.
    Q_PROPERTY(
        QVariantList typingPackOptions READ typingPackOptions NOTIFY typingPackOptionsChanged FINAL)
    // True from importPack until its packImportFinished.
    Q_PROPERTY(bool packImporting READ packImporting NOTIFY packImportingChanged FINAL)
    // Why the settings could not be saved ("~/.config/Kivo/Kivo.conf cannot be written"), ""
    // while they are saved: the window shows a notice until a save succeeds.
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged FINAL)

    // Why Kivo is quiet now, one line per reason as the tray menu shows it ("Quiet — screen
    // locked"), in the user's language; empty when it is not quiet (or the environment has no
    // quiet state).
    Q_PROPERTY(QStringList quietReasons READ quietReasons NOTIFY quietReasonsChanged FINAL)

    // The quiet that follows the focus (the environment's FocusWatchers), as of the last
    // focusFactsChanged():
    //   focusSource            where this desktop tells which window has the focus: "x11",
    //                          "wlroots", "kwin" (KDE's Wayland session once Kivo's KWin script
    //                          has reported), "none" (the compositor tells nothing: rules of
    //                          applications and full screen cannot work here), "" (no watchers)
    //   installedApplications  the XDG data dirs' applications, {value: desktop-file id,
    //                          text: name}, by name
    //   focusedApplicationId   the desktop-file id of the installed application of the window
    //                          focused last before Kivo's own; "" when none is known
    //   focusedApplicationName its name
    //   accessibilityEnabled   accessibility is on for the whole desktop (org.a11y.Status)
    // appQuietScopeOptions: what a rule of an application silences, {value: its raw value
    // ("everything", "typing", ...), text, subtitle: ""}, in the user's language.
    Q_PROPERTY(QString focusSource READ focusSource NOTIFY focusFactsChanged FINAL)
    Q_PROPERTY(QVariantList installedApplications READ installedApplications NOTIFY
                   focusFactsChanged FINAL)
    Q_PROPERTY(
        QString focusedApplicationId READ focusedApplicationId NOTIFY focusFactsChanged FINAL)
    Q_PROPERTY(
        QString focusedApplicationName READ focusedApplicationName NOTIFY focusFactsChanged FINAL)
    Q_PROPERTY(
        QVariantList appQuietScopeOptions READ appQuietScopeOptions NOTIFY optionsChanged FINAL)
    Q_PROPERTY(bool accessibilityEnabled READ accessibilityEnabled NOTIFY focusFactsChanged FINAL)
    // KDE's Wayland session before Kivo's KWin script has reported: the window offers to install
    // it (installKWinScript). What the last install did ("" before one): kwinScriptOutcome
    // "running", "runningNotKept" (running, kwinrc not changed), "noScript", "copyFailed" or
    // "kwinNotAnswering" (installed, the running KWin did not start it); kwinScriptDetail the
    // reason, one line in English ("" when it ran and was kept).
    Q_PROPERTY(bool kwinScriptOffered READ kwinScriptOffered NOTIFY focusFactsChanged FINAL)
    // Where the script goes: the user's KWin scripts folder ($XDG_DATA_HOME/kwin/scripts).
    Q_PROPERTY(QString kwinScriptFolder READ kwinScriptFolder CONSTANT FINAL)
    Q_PROPERTY(
        QString kwinScriptOutcome READ kwinScriptOutcome NOTIFY kwinScriptResultChanged FINAL)
    Q_PROPERTY(QString kwinScriptDetail READ kwinScriptDetail NOTIFY kwinScriptResultChanged FINAL)

    // "0.1.0 (1)"; "?" stands in for a missing version or build number.
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged FINAL)
    // True while the window should say that the desktop shows no tray and how to get one: from
    // the environment's trayHostMissing at creation until dismissed, the window is closed, or a
    // tray appears (the environment's trayHostAppeared).
    Q_PROPERTY(bool trayNoticeVisible READ trayNoticeVisible NOTIFY trayNoticeVisibleChanged FINAL)
    // What the window says about this machine (AppEnvironment's hapticTouchpadPresent and
    // keyboardReadable), as of the last refreshMachineFacts(): no haptic touchpad was found
    // (the haptic switches have nothing to pulse); the keyboards cannot be read (typing sounds
    // need the keyboard grant). False where the environment cannot tell.
    Q_PROPERTY(
        bool hapticTouchpadMissing READ hapticTouchpadMissing NOTIFY machineFactsChanged FINAL)
    Q_PROPERTY(
        bool keyboardAccessMissing READ keyboardAccessMissing NOTIFY machineFactsChanged FINAL)

public:
    SettingsBinding(AppSettings& settings, const AppEnvironment& environment,
                    std::function<void()> openInputMonitoringSettings, LogSink& log,
                    BuildInfo build, QObject* parent = nullptr);
    ~SettingsBinding() override;

    // The QML singleton's factory: the binding attached to `engine` (EngineContext.h).
    static SettingsBinding* create(QQmlEngine* engine, QJSEngine* scriptEngine);

#define KIVO_UI_ACCESSORS(property, key, storage, type, fallback, field, scope, reset)             \
    KIVO_UI_TYPE(storage) property() const;                                                        \
    void set_##property(KIVO_UI_TYPE(storage) value);
    KIVO_SETTINGS_TABLE(KIVO_UI_ACCESSORS)
#undef KIVO_UI_ACCESSORS

    QVariantList hapticPatternOptions() const {
        return hapticPatternOptions_;
    }
    QVariantList hapticTickSoundOptions() const {
        return hapticTickSoundOptions_;
    }
    QVariantList voiceOptions() const {
        return voiceOptions_;
    }
    QVariantList typingProfileOptions() const {
        return typingProfileOptions_;
    }
    QVariantList mouseThemeOptions() const {
        return mouseThemeOptions_;
    }
    QVariantList gestureThemeOptions() const {
        return gestureThemeOptions_;
    }
    QVariantList typingVariationOptions() const {
        return typingVariationOptions_;
    }
    QVariantList callQuietScopeOptions() const {
        return callQuietScopeOptions_;
    }
    QVariantList outputOnlyOptions() const {
        return outputOnlyOptions_;
    }
    QVariantList outputDeviceOptions() const;
    QString outputDeviceNote() const;

    QString dragStartSample() const;
    QString dragDropSample() const;

    QVariantList typingPackOptions() const;
    bool packImporting() const;
    QString saveProblem() const;
    QStringList quietReasons() const;

    QString focusSource() const;
    QVariantList installedApplications() const;
    QString focusedApplicationId() const;
    QString focusedApplicationName() const;
    QVariantList appQuietScopeOptions() const {
        return appQuietScopeOptions_;
    }
    bool accessibilityEnabled() const;
    bool kwinScriptOffered() const;
    QString kwinScriptFolder() const;
    QString kwinScriptOutcome() const {
        return kwinScriptOutcome_;
    }
    QString kwinScriptDetail() const {
        return kwinScriptDetail_;
    }

    QString versionText() const;
    bool trayNoticeVisible() const {
        return trayNoticeVisible_;
    }
    // Shows or hides the no-tray notice (the delegate's launch decides; tests).
    void setTrayNoticeVisible(bool visible);
    bool hapticTouchpadMissing() const {
        return hapticTouchpadMissing_;
    }
    bool keyboardAccessMissing() const {
        return keyboardAccessMissing_;
    }
    // Asks the environment again (the window's owner calls it when a window is shown or
    // activated); notifies when an answer changed.
    void refreshMachineFacts();
    // The dialog "Import…" asks with; without one, importing by dialog says it cannot.
    void setFileChooser(FileChooser* chooser) {
        fileChooser_ = chooser;
    }
    // Replaces the build's version values (tests; the About content keeps its own copy).
    void setBuildVersion(std::optional<std::string> shortVersion,
                         std::optional<std::string> buildNumber);

    // ---- Actions: each does nothing when its slot is absent ------------------------------
    // Plays the voice with raw value `voice` ("Wub") in the scroll category.
    Q_INVOKABLE void previewVoice(const QString& voice) const;
    // Plays sample `name` in the category with raw value `category` ("hapticTick") at `volume`
    // (passed on as a single-precision float; the player clamps it).
    Q_INVOKABLE void previewSample(const QString& name, const QString& category,
                                   double volume) const;
    Q_INVOKABLE void testClick() const;
    Q_INVOKABLE void checkForUpdates() const;
    Q_INVOKABLE void restoreDefaults() const;
    // A volume slider was let go: its last value is saved now, not at the end of the 300 ms the
    // saves of a drag are coalesced over.
    Q_INVOKABLE void finishDrag() const;
    // Ends Kivo (the no-tray notice's button: without a tray there is no menu to quit from).
    Q_INVOKABLE void quit() const;
    // Leads to the keyboard (typing sounds) grant.
    Q_INVOKABLE void openInputMonitoringSettings() const;
    // One of the theme's two click variants, chosen at random on each call; "" for a theme
    // raw value that names no theme.
    Q_INVOKABLE QString mouseClickSample(const QString& theme);
    // Imports the pack at `location` (a .zip, a pack folder, or a pack folder's config.json)
    // and selects it. The environment's pack library checks and copies it on its worker (a
    // large pack takes a moment), so this returns at once; packImportFinished says how it went,
    // always later, from the event loop. False, and nothing started, while an earlier import
    // still runs or when the environment has no pack library.
    Q_INVOKABLE bool importPack(const QUrl& location);
    // "Import…": asks for a pack (a .zip or a pack's config.json) with the file chooser over
    // `window` (the asking QML window) and imports what the user picks; nothing when they
    // cancel. Without a chooser, or where it cannot show a dialog, packImportFinished says so.
    Q_INVOKABLE void chooseAndImportPack(QObject* window);
    // Removes the imported pack `packId`; the built-in profile is selected when it was the
    // selected one. "" when done, else why not.
    Q_INVOKABLE QString removePack(const QString& packId);
    // The rules of applications (quietApps): sets what the application `desktopId` silences
    // (a raw value of AppQuietScope: "everything", "typing", ...), adding its rule at the end
    // when it has none; removes its rule. Refused like any assignment (one log line) for an id
    // or a scope the setting does not take.
    Q_INVOKABLE void setAppRule(const QString& desktopId, const QString& scope);
    Q_INVOKABLE void removeAppRule(const QString& desktopId);
    // The name an installed application shows ("Firefox ESR"); its id without ".desktop" when
    // none is installed under it.
    Q_INVOKABLE QString applicationName(const QString& desktopId) const;
    // Turns accessibility on for the whole desktop: the user asked, in the window.
    Q_INVOKABLE void enableAccessibility() const;
    // Whether the desktop's icon theme has an icon of this freedesktop name.
    Q_INVOKABLE bool hasThemeIcon(const QString& name) const;
    // Installs Kivo's KWin script and runs it (the environment's installKWinScript; the user
    // confirmed in the window); kwinScriptOutcome says how it went.
    Q_INVOKABLE void installKWinScript();
    // The no-tray notice was read (its button) or its window closed: it is not shown again.
    Q_INVOKABLE void dismissTrayNotice() {
        setTrayNoticeVisible(false);
    }

Q_SIGNALS:
#define KIVO_UI_SIGNAL(property, key, storage, type, fallback, field, scope, reset)                \
    void property##Changed();
    KIVO_SETTINGS_TABLE(KIVO_UI_SIGNAL)
#undef KIVO_UI_SIGNAL
    void versionTextChanged();
    void trayNoticeVisibleChanged();
    void typingPackOptionsChanged();
    void packImportingChanged();
    // "" when the pack was imported (and is selected now); otherwise the refusal, one line
    // naming the file and the reason ("config.json: not valid JSON"), and nothing changed.
    void packImportFinished(const QString& refusal);
    void saveProblemChanged();
    void quietReasonsChanged();
    void outputDevicesChanged();
    void machineFactsChanged();
    void focusFactsChanged();
    void kwinScriptResultChanged();
    // The option lists' texts were built again for a new language.
    void optionsChanged();

protected:
    // Sees the application's LanguageChange (a translator installed or removed).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildOptions();
    bool trayNoticeVisible_ = false;
    bool hapticTouchpadMissing_ = false;
    bool keyboardAccessMissing_ = false;
    QString kwinScriptOutcome_;
    QString kwinScriptDetail_;
    FileChooser* fileChooser_ = nullptr;
    void assign(SettingId id, const SettingValue& value);
    void notify(SettingId id);

    AppSettings& settings_;
    const AppEnvironment& environment_;
    std::function<void()> openInputMonitoringSettings_;
    LogSink& log_;
    BuildInfo build_;
    Random random_;
    // The environment's imported sound packs; null: none are offered.
    PackLibrary* packs_;
    void connectPacks();
    void finishImport(const QString& packId, const QString& refusal);
    struct Subscriptions; // the store's change streams, kept for the binding's lifetime
    std::unique_ptr<Subscriptions> subscriptions_;

    QVariantList hapticPatternOptions_;
    QVariantList hapticTickSoundOptions_;
    QVariantList voiceOptions_;
    QVariantList typingProfileOptions_;
    QVariantList mouseThemeOptions_;
    QVariantList gestureThemeOptions_;
    QVariantList callQuietScopeOptions_;
    QVariantList outputOnlyOptions_;
    QVariantList appQuietScopeOptions_;
    QVariantList typingVariationOptions_;
};

} // namespace kivo
