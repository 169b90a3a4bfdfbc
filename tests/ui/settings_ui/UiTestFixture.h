#pragma once

// What a Quick test of the settings UI binds to: the real AppSettings over a temporary
// settings file (QSettings, as the app uses), the real SettingsBinding and AboutContent
// attached to the test's engine, and an AppEnvironment whose six slots record their calls.
// The QML singleton `Harness` (import KivoTest) lets a test read the recordings, assign
// settings from C++ (as the tray menu would), read the settings file, drop the environment's
// slots, change the version values and open the product's own windows through the factories.
//
// Threads: main thread only.

#include "app/AppEnvironment.h"
#include "app/AppWindow.h"
#include "app/packs/PackLibrary.h"
#include "app/quiet/FocusWatchers.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/ports/LogSink.h"
#include "core/quiet/OutputRouting.h"
#include "core/quiet/QuietState.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "kivo_test/Fakes.h"
#include "kivo_test/TempDir.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "settings_ui/AboutContent.h"
#include "settings_ui/FileChooser.h"
#include "settings_ui/SettingsBinding.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QObject>
#include <QPalette>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QQmlEngine;
class QQuickItem;

namespace kivo::test {

class RecordingLog final : public LogSink {
public:
    void writeLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

class UiTestFixture;

// The test binding's file dialog: records what was asked and is answered by the test.
class ScriptedFileChooser final : public FileChooser {
public:
    bool chooseFile(QWindow* parent, const QString& title, const QStringList& nameFilters,
                    Chosen chosen) override;

    QVariantList requests; // {title, filters, hasParent}
    Chosen pending;        // the open dialog's answer, empty while none is open
};

class Harness : public QObject {
    Q_OBJECT
public:
    explicit Harness(UiTestFixture& fixture)
        : fixture_(fixture), startPalette_(QGuiApplication::palette()),
          startFont_(QGuiApplication::font()) {}

    // Every environment call so far, oldest first: {slot, name, category, volume, voice}.
    // slot is "previewVoice", "previewSample", "testClick", "checkForUpdates", "openSettings",
    // "restoreDefaults" or "openInputMonitoringSettings"; volume is the float passed on.
    Q_INVOKABLE QVariantList calls() const { return calls_; }
    Q_INVOKABLE void clearCalls() { calls_.clear(); }
    // Assigns through AppSettings::setValue, as a change from outside the window would.
    // `value` in the binding's types (bool, number, raw-value string). False when refused.
    Q_INVOKABLE bool assign(const QString& property, const QVariant& value);
    // The text the settings file holds under `key`, or undefined when the key is absent.
    Q_INVOKABLE QVariant storedText(const QString& key) const;
    // Makes the settings file unwritable (a folder takes its place, which no write can replace,
    // not even root's) or writable again (the folder goes).
    Q_INVOKABLE void blockSettingsFile(bool blocked);
    // AppSettings::restoreDefaults() directly (not through the environment; records nothing).
    Q_INVOKABLE void restoreDefaults();
    // The key a setting is stored under ("scrollHaptics" -> "hapticsEnabled").
    Q_INVOKABLE QString settingKey(const QString& property) const;
    // Property names of every setting, in table order.
    Q_INVOKABLE QStringList settingNames() const;
    // The properties Restore Defaults resets (the table's Restored rows), in table order.
    Q_INVOKABLE QStringList restoredSettingNames() const;
    // A setting's registered default in the binding's types.
    Q_INVOKABLE QVariant registeredDefault(const QString& property) const;
    // Empties (or refills) all of AppEnvironment's slots.
    Q_INVOKABLE void setEnvironmentSlotsPresent(bool present);
    // Replaces the version values of both windows; undefined means absent.
    Q_INVOKABLE void setVersion(const QVariant& shortVersion, const QVariant& buildNumber);
    // Replaces the About window's two links (address and text each).
    Q_INVOKABLE void setLinks(const QString& makerAddress, const QString& makerText,
                              const QString& productAddress, const QString& productText);
    // Addresses AboutContent asked the browser to open.
    Q_INVOKABLE QStringList openedLinks() const { return openedLinks_; }
    Q_INVOKABLE QStringList logLines() const;
    // Installs the translation for `locale` ("de_DE"; "C" for none) and re-translates the
    // test's engine. False when the locale has no translation (English then shows).
    Q_INVOKABLE bool useLocale(const QString& locale);
    // Reports the quiet reason named `reason` ("screenLocked", toString(QuietReason)) with the
    // scope everything and `detail`, as its watcher would; clearQuiet ends it.
    // An installed application: <temp>/data/applications/<desktopId> with this Name and
    // StartupWMClass.
    Q_INVOKABLE void installApplication(const QString& desktopId, const QString& name,
                                        const QString& wmClass);
    // A window of WM_CLASS `wmClass` has the focus, as a focus watcher reports it.
    Q_INVOKABLE void focusWindow(const QString& wmClass);
    Q_INVOKABLE void reportQuiet(const QString& reason, const QString& detail);
    Q_INVOKABLE void clearQuiet(const QString& reason);
    // The sound server's devices as the output would report them: `devices` [{name,
    // description, form ("headphones", "speakers" or "unknown"), bluetooth}], the default's and
    // the stream's sink by name. reportNoDevices: the server went away. Both reach the window
    // as the main queue runs (tryCompare).
    Q_INVOKABLE void reportDevices(const QVariantList& devices, const QString& defaultName,
                                   const QString& current);
    Q_INVOKABLE void reportNoDevices();
    // No sound output runs, for `reason` (as the output said it); "" when sound is back. The
    // window hears it at once, as the delegate announces it.
    Q_INVOKABLE void reportSoundOutage(const QString& reason);
    // Shows or hides the test binding's no-tray notice (as a launch without a tray would).
    Q_INVOKABLE void setTrayNoticeVisible(bool visible);
    // A tray host appears, as the delegate announces it through the environment.
    Q_INVOKABLE void announceTrayHost();
    // The same for the product's settings window (its own engine and binding), and whether
    // that window shows the notice now (its binding says so and the item is visible).
    Q_INVOKABLE void setProductTrayNoticeVisible(bool visible);
    Q_INVOKABLE bool productTrayNoticeShown() const;
    // Closes the product's settings window as the title bar's close button does.
    Q_INVOKABLE void closeSettingsWindowByUser();

    // Writes a small keyboard sound pack (id `packId`, one key) into a folder of its own and
    // returns its config.json's location, as the import dialog would; `broken`: config.json
    // is not valid JSON. The test's packs folder is <temp>/packs.
    Q_INVOKABLE QUrl writePack(const QString& packId, bool broken);
    // The same pack with `defines` as its config.json's "defines" object (a JSON text; its
    // files other than a.wav are not written).
    Q_INVOKABLE QUrl writePackWith(const QString& packId, const QString& defines);
    // The folders of the test's packs folder, by name.
    Q_INVOKABLE QStringList packFolders() const;
    // Deletes the pack's folder behind the window's back, as `kivo pack remove` from a terminal
    // does.
    Q_INVOKABLE void removePackFolder(const QString& packId);

    // The product's windows through makeSettingsWindow / makeAboutWindow (own engine).
    Q_INVOKABLE void openSettingsWindow();
    Q_INVOKABLE void closeSettingsWindow();
    Q_INVOKABLE bool settingsWindowVisible() const;
    Q_INVOKABLE void openAboutWindow();
    Q_INVOKABLE bool aboutWindowVisible() const;
    // How many top-level windows with this title exist (shown or hidden).
    Q_INVOKABLE int windowCount(const QString& title) const;
    // The window's title, flags and size facts: {title, width, height, minimumWidth,
    // maximumWidth, minimumHeight, maximumHeight, x, y}.
    Q_INVOKABLE QVariantMap windowFacts(const QString& title) const;
    Q_INVOKABLE void moveWindow(const QString& title, int x, int y);
    // The product's windows' content (null before their first opening) and the settings
    // window's view (its `currentIndex` picks the tab).
    Q_INVOKABLE QQuickItem* settingsWindowContent() const;
    Q_INVOKABLE QObject* settingsWindowView() const;
    Q_INVOKABLE QQuickItem* aboutWindowContent() const;
    // Destroys the product's windows (and with the last one their engine): the next opening
    // loads them afresh, in the language and palette installed then.
    Q_INVOKABLE void dropWindows();

    // The file dialogs the test binding asked for ({title, filters, hasParent}), and the user's
    // answer to the open one: a file, or an empty url for Cancel. False when none is open.
    Q_INVOKABLE QVariantList fileDialogRequests() const;
    Q_INVOKABLE bool answerFileDialog(const QUrl& file);
    // What the environment says of the machine from now on (haptic touchpad present, keyboards
    // readable), then re-asked by the test binding as a window's showing does.
    Q_INVOKABLE void setMachine(bool hapticTouchpad, bool keyboardReadable);

    // ItemChecks.h over `root`.
    Q_INVOKABLE QStringList layoutProblems(QQuickItem* root) const;
    Q_INVOKABLE QVariantList textContrasts(QQuickItem* root) const;
    Q_INVOKABLE QVariantList shapeContrasts(QQuickItem* root) const;
    Q_INVOKABLE QVariantMap focusMark(QQuickItem* control) const;
    // What Qt tells a screen reader of `item` (over AT-SPI on the desktop): {name, role (the
    // QAccessible::Role key: "CheckBox", "Button", "PageTab", ...), actions (their names:
    // "Press", "Toggle", "Increase", ...)}. Turns accessibility on for the process.
    Q_INVOKABLE QVariantMap accessibleFacts(QQuickItem* item) const;
    // Performs the action named `action` as a screen reader does (the AT-SPI bridge calls the
    // same doAction). False when the item does not offer it.
    Q_INVOKABLE bool doAccessibleAction(QQuickItem* item, const QString& action) const;
    // The application's palette, as a desktop's platform theme sets it: "dark" (the dark Fusion
    // colours the screenshots use) or "light" (the platform's own, as at the start).
    Q_INVOKABLE void usePalette(const QString& name);
    // The application's font at `points` points, as a desktop whose font is larger than Qt's
    // own hands it to Qt; 0 puts back the font the test started with.
    Q_INVOKABLE void useFontPointSize(int points);
    // The colour the product's settings window has for a palette role ("window") right now.
    Q_INVOKABLE QColor settingsWindowColour(const QString& role) const;

    void record(QVariantMap call) { calls_.append(std::move(call)); }
    void recordOpened(const QString& address) { openedLinks_.append(address); }

private:
    UiTestFixture& fixture_;
    QVariantList calls_;
    QStringList openedLinks_;
    QPalette startPalette_;
    QFont startFont_;
};

class UiTestFixture {
public:
    explicit UiTestFixture(QQmlEngine& engine);
    ~UiTestFixture();

    void fillEnvironment();

    QQmlEngine& engine;
    TempDir dir;
    RecordingLog log;
    QSettingsKeyValueStore store;
    QtMainQueue mainQueue;
    SettingsSnapshot snapshot;
    AppSettings settings;
    PackLibrary packs; // <temp>/packs, as the application's library over its packs folder
    RecordingSoundPlayer quietPlayer;
    QuietState quiet{quietPlayer}; // the environment's, reported to by the tests
    // The applications the window offers are <temp>/data/applications' only (XDG_DATA_HOME and
    // XDG_DATA_DIRS point there before the focus watchers read them).
    bool dataDirsSet;
    // Never started: no display and no bus, as a desktop that tells nothing of the focus. The
    // tests report focused windows to its FocusQuiet (Harness::focusWindow).
    FocusWatchers focus;
    ChangeSignal<> trayHostAppeared; // the delegate's, announced by Harness::announceTrayHost
    OfflineAudioOutput output;       // reports the devices Harness::reportDevices gives
    OutputRouting routing{output, mainQueue, quiet, log, settings};
    bool hapticTouchpad = true;
    bool keyboardReadable = true;
    std::optional<std::string> soundOutage; // the environment's, set by reportSoundOutage
    ChangeSignal<> soundOutageChanged;
    AppEnvironment environment;
    ScriptedFileChooser files;
    SettingsBinding binding;
    BuildInfo build = BuildInfo::fromBuild(); // what `about` shows
    AboutContent about;
    Harness harness;
    std::unique_ptr<AppWindow> settingsWindow;
    std::unique_ptr<AppWindow> aboutWindow;
};

} // namespace kivo::test
