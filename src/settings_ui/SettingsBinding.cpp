#include "settings_ui/SettingsBinding.h"

#include "app/ShownChoices.h"
#include "app/packs/PackLibrary.h"
#include "app/quiet/FocusWatchers.h"
#include "app/quiet/KWinScriptInstaller.h"
#include "app/quiet/QuietTexts.h"
#include "core/audio/library/SoundNames.h"
#include "core/ports/LogSink.h"
#include "core/quiet/OutputRouting.h"
#include "core/settings/AppSettings.h"
#include "core/soundpack/PackModel.h"
#include "core/util/MainThread.h"
#include "settings_ui/EngineContext.h"
#include "settings_ui/FileChooser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QVariantMap>
#include <QWindow>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {
namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// ---- Store encoding <-> the types QML sees ---------------------------------------------------

bool toUi(bool value) {
    return value;
}
double toUi(double value) {
    return value;
}
int toUi(HapticPattern value) {
    return static_cast<int>(rawValue(value));
}
template <typename E>
requires kIsRawStringSetting<E> QString toUi(E value) {
    return qs(rawValue(value));
}
QString toUi(const std::string& text) {
    return qs(text);
}
QStringList toUi(const AppQuietRules& rules) {
    QStringList texts;
    for (const std::string& text : ruleTexts(rules)) {
        texts << qs(text);
    }
    return texts;
}

SettingValue toStored(bool value) {
    return value;
}
SettingValue toStored(double value) {
    return value;
}
SettingValue toStored(int value) {
    return static_cast<std::int64_t>(value);
}
SettingValue toStored(const QString& value) {
    return value.toStdString();
}
SettingValue toStored(const QStringList& value) {
    StoredList items;
    for (const QString& item : value) {
        items.push_back(item.toStdString());
    }
    return items;
}

// ---- The pickers' option lists ---------------------------------------------------------------

// `value` is the raw value the setting takes; `text` and `subtitle` are what the user reads, in
// the user's language.
template <typename E> QVariantMap option(E value) {
    return {{QStringLiteral("value"), toUi(value)},
            {QStringLiteral("text"), shownName(value)},
            {QStringLiteral("subtitle"), shownSubtitle(value)}};
}

QVariantList hapticPatternOptions() {
    QVariantList list;
    for (HapticPattern pattern : allCases<HapticPattern>()) {
        list.append(option(pattern));
    }
    return list;
}

QVariantList hapticTickSoundOptions() {
    QVariantList list;
    for (HapticTickSound tick : allCases<HapticTickSound>()) {
        QVariantMap entry = option(tick);
        entry.insert(QStringLiteral("sampleName"), qs(sampleName(tick)));
        list.append(entry);
    }
    return list;
}

QVariantList voiceOptions() {
    QVariantList list;
    for (Voice voice : allCases<Voice>()) {
        list.append(option(voice));
    }
    return list;
}

QVariantList typingProfileOptions() {
    QVariantList list;
    for (TypingProfile profile : allCases<TypingProfile>()) {
        QVariantMap entry = option(profile);
        // The first variant of the ordinary key sound: "key_<profile>_1".
        entry.insert(QStringLiteral("previewSample"), qs(allSampleNames(profile).front()));
        list.append(entry);
    }
    return list;
}

QVariantList mouseThemeOptions() {
    QVariantList list;
    for (MouseTheme theme : allCases<MouseTheme>()) {
        QVariantMap entry = option(theme);
        entry.insert(QStringLiteral("previewSample"), qs(previewSampleName(theme)));
        entry.insert(QStringLiteral("doubleClickSample"), qs(doubleClickSampleName(theme)));
        entry.insert(QStringLiteral("rightClickSample"), qs(rightClickSampleName(theme)));
        list.append(entry);
    }
    return list;
}

QVariantList gestureThemeOptions() {
    QVariantList list;
    for (GestureTheme theme : allCases<GestureTheme>()) {
        QVariantMap entry = option(theme);
        entry.insert(QStringLiteral("leftSample"), qs(sampleName(theme, GestureDirection::left)));
        entry.insert(QStringLiteral("rightSample"), qs(sampleName(theme, GestureDirection::right)));
        entry.insert(QStringLiteral("upSample"), qs(sampleName(theme, GestureDirection::up)));
        entry.insert(QStringLiteral("downSample"), qs(sampleName(theme, GestureDirection::down)));
        list.append(entry);
    }
    return list;
}

QVariantList appQuietScopeOptions() {
    const std::array<QString, kAppQuietScopes.size()> texts = {
        QCoreApplication::translate("SettingsBinding", "Everything"),
        QCoreApplication::translate("SettingsBinding", "Typing"),
        QCoreApplication::translate("SettingsBinding", "Scrolling"),
        QCoreApplication::translate("SettingsBinding", "Mouse and drag"),
        QCoreApplication::translate("SettingsBinding", "Gestures")};
    QVariantList list;
    for (std::size_t i = 0; i < kAppQuietScopes.size(); ++i) {
        list.append(QVariantMap{{QStringLiteral("value"), qs(rawValue(kAppQuietScopes.at(i)))},
                                {QStringLiteral("text"), texts.at(i)},
                                {QStringLiteral("subtitle"), QString()}});
    }
    return list;
}

QVariantList callQuietScopeOptions() {
    QVariantList list;
    for (CallQuietScope scope : allCases<CallQuietScope>()) {
        list.append(option(scope));
    }
    return list;
}

QVariantList outputOnlyOptions() {
    QVariantList list;
    for (OutputOnly only : allCases<OutputOnly>()) {
        list.append(option(only));
    }
    return list;
}
QVariantList typingVariationOptions() {
    QVariantList list;
    for (TypingVariation variation : allCases<TypingVariation>()) {
        list.append(option(variation));
    }
    return list;
}

QVariantMap deviceOption(const std::string& value, const QString& text) {
    return {{QStringLiteral("value"), qs(value)},
            {QStringLiteral("text"), text},
            {QStringLiteral("subtitle"), QString()}};
}

} // namespace

struct SettingsBinding::Subscriptions {
    std::vector<Subscription> list;
};

SettingsBinding::SettingsBinding(AppSettings& settings, const AppEnvironment& environment,
                                 std::function<void()> openInputMonitoringSettings, LogSink& log,
                                 BuildInfo build, QObject* parent)
    : QObject(parent), settings_(settings), environment_(environment),
      openInputMonitoringSettings_(std::move(openInputMonitoringSettings)), log_(log),
      build_(std::move(build)), random_(Random::fromSystemEntropy()), packs_(environment.packs),
      subscriptions_(std::make_unique<Subscriptions>()) {
    assertMainThread();
    buildOptions();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
    trayNoticeVisible_ = environment_.trayHostMissing;
    // A tray that appears later shows the icon: the notice has nothing left to say.
    if (environment_.trayHostAppeared != nullptr) {
        subscriptions_->list.push_back(
            environment_.trayHostAppeared->subscribe([this] { setTrayNoticeVisible(false); }));
    }
    refreshMachineFacts();
    // Every assignment, from anywhere, reaches the controls: the streams deliver after the
    // store holds the new value. (They also deliver the current value at once, before anything
    // is connected, which notifies no one.)
    subscriptions_->list.reserve(kSettingCount + 4);
    for (const SettingInfo& info : settingInfos()) {
        const SettingId id = info.id;
        subscriptions_->list.push_back(
            settings_.subscribe(id, [this, id](const SettingValue&) { notify(id); }));
    }
    subscriptions_->list.push_back(
        settings_.saveProblemChanges([this](const std::string&) { Q_EMIT saveProblemChanged(); }));
    if (environment_.quiet != nullptr) {
        subscriptions_->list.push_back(
            environment_.quiet->changes([this] { Q_EMIT quietReasonsChanged(); }));
    }
    if (environment_.routing != nullptr) {
        subscriptions_->list.push_back(
            environment_.routing->changes([this] { Q_EMIT outputDevicesChanged(); }));
    }
    if (environment_.soundOutageChanged != nullptr) {
        subscriptions_->list.push_back(
            environment_.soundOutageChanged->subscribe([this] { Q_EMIT outputDevicesChanged(); }));
    }
    connectPacks();
    if (environment_.focus != nullptr) {
        connect(environment_.focus, &FocusWatchers::changed, this,
                &SettingsBinding::focusFactsChanged);
    }
}

void SettingsBinding::buildOptions() {
    hapticPatternOptions_ = kivo::hapticPatternOptions();
    hapticTickSoundOptions_ = kivo::hapticTickSoundOptions();
    voiceOptions_ = kivo::voiceOptions();
    typingProfileOptions_ = kivo::typingProfileOptions();
    mouseThemeOptions_ = kivo::mouseThemeOptions();
    gestureThemeOptions_ = kivo::gestureThemeOptions();
    callQuietScopeOptions_ = kivo::callQuietScopeOptions();
    outputOnlyOptions_ = kivo::outputOnlyOptions();
    appQuietScopeOptions_ = kivo::appQuietScopeOptions();
    typingVariationOptions_ = kivo::typingVariationOptions();
}

bool SettingsBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange) {
        buildOptions();
        Q_EMIT optionsChanged();
        Q_EMIT quietReasonsChanged();
        Q_EMIT outputDevicesChanged();
    }
    return QObject::eventFilter(watched, event);
}

QVariantList SettingsBinding::typingPackOptions() const {
    assertMainThread();
    QVariantList list;
    if (packs_ == nullptr) {
        return list;
    }
    for (const LibraryPack& pack : packs_->packs()) {
        const bool byScanCode = pack.info.format == PackFormat::scanCodeWavs;
        // What the import found; a pack an older Kivo imported has no record to show.
        QStringList warnings;
        bool measured = false;
        double gainDb = 0.0;
        qsizetype clipped = 0;
        qsizetype problems = 0;
        if (pack.record) {
            for (const std::string& line : pack.record->warnings) {
                warnings.append(qs(line));
            }
            measured = pack.record->level.pressLoudness.has_value();
            gainDb = pack.record->level.gainDb;
            clipped = static_cast<qsizetype>(pack.record->level.clippedFiles);
            problems = static_cast<qsizetype>(pack.record->problems);
        }
        list.append(QVariantMap{{QStringLiteral("value"), qs(pack.id)},
                                {QStringLiteral("text"), qs(pack.name)},
                                {QStringLiteral("subtitle"), QString()},
                                {QStringLiteral("format"), qs(formatLabel(pack.info))},
                                {QStringLiteral("byScanCode"), byScanCode},
                                {QStringLiteral("author"), qs(pack.info.author)},
                                {QStringLiteral("license"), qs(pack.info.license)},
                                {QStringLiteral("releaseSounds"), pack.releaseSounds},
                                {QStringLiteral("measured"), measured},
                                {QStringLiteral("gainDb"), gainDb},
                                {QStringLiteral("clippedFiles"), clipped},
                                {QStringLiteral("problems"), problems},
                                {QStringLiteral("warnings"), warnings}});
    }
    return list;
}

QVariantList SettingsBinding::outputDeviceOptions() const {
    assertMainThread();
    QVariantList list{deviceOption(
        {}, QCoreApplication::translate("SettingsBinding", "Follow the system default"))};
    const OutputRouting* routing = environment_.routing;
    if (routing == nullptr) {
        return list;
    }
    for (const OutputDevice& device : routing->devices().devices) {
        list.append(deviceOption(
            device.name, qs(device.description.empty() ? device.name : device.description)));
    }
    if (routing->chosenMissing()) {
        //: %1 is the stable name of the chosen output device, which the sound server does not
        //: list now (it was unplugged or switched off).
        list.append(deviceOption(
            routing->chosen(), QCoreApplication::translate("SettingsBinding", "%1 (not connected)")
                                   .arg(qs(routing->chosen()))));
    }
    return list;
}

QString SettingsBinding::outputDeviceNote() const {
    assertMainThread();
    // With no server answering nothing plays, on the default or anywhere else.
    if (environment_.soundOutage && environment_.soundOutage().has_value()) {
        return QCoreApplication::translate("SettingsBinding",
                                           "No sound: the sound server does not answer. Kivo "
                                           "keeps trying and plays again once it is back.");
    }
    const OutputRouting* routing = environment_.routing;
    if (routing == nullptr || !routing->devices().known) {
        return QCoreApplication::translate("SettingsBinding",
                                           "The sound server lists no output devices now: Kivo "
                                           "plays on the system default.");
    }
    if (routing->chosenMissing()) {
        return QCoreApplication::translate("SettingsBinding",
                                           "Not connected: Kivo plays on the system default "
                                           "until it is back, and then on it again.");
    }
    if (const OutputDevice* device = routing->playingOn(); device != nullptr && device->bluetooth) {
        return QCoreApplication::translate("SettingsBinding",
                                           "A Bluetooth device adds a delay of its own to every "
                                           "sound, often 100 to 200 ms, that no setting can "
                                           "remove.");
    }
    return {};
}

QStringList SettingsBinding::quietReasons() const {
    assertMainThread();
    return environment_.quiet != nullptr ? quietReasonLines(*environment_.quiet) : QStringList();
}

QString SettingsBinding::focusSource() const {
    assertMainThread();
    if (environment_.focus == nullptr) {
        return {};
    }
    switch (environment_.focus->source()) {
    case FocusWatchers::Source::x11:
        return QStringLiteral("x11");
    case FocusWatchers::Source::wlroots:
        return QStringLiteral("wlroots");
    case FocusWatchers::Source::kwin:
        // Until KWin's script reports, nothing tells where the focus is.
        return environment_.focus->kwinReporting() ? QStringLiteral("kwin")
                                                   : QStringLiteral("none");
    case FocusWatchers::Source::none:
        break;
    }
    return QStringLiteral("none");
}

QVariantList SettingsBinding::installedApplications() const {
    assertMainThread();
    QVariantList list;
    if (environment_.focus == nullptr) {
        return list;
    }
    for (const DesktopApplication& app : environment_.focus->installedApplications()) {
        if (!app.shown) {
            continue; // NoDisplay: not an application a user starts (a handler, a helper)
        }
        list.append(QVariantMap{{QStringLiteral("value"), qs(app.id)},
                                {QStringLiteral("text"), qs(app.name)},
                                {QStringLiteral("subtitle"), QString()}});
    }
    return list;
}

QString SettingsBinding::focusedApplicationId() const {
    assertMainThread();
    const auto focused =
        environment_.focus != nullptr ? environment_.focus->lastFocusedApplication() : std::nullopt;
    return focused ? qs(focused->desktopId) : QString();
}

QString SettingsBinding::focusedApplicationName() const {
    assertMainThread();
    const auto focused =
        environment_.focus != nullptr ? environment_.focus->lastFocusedApplication() : std::nullopt;
    return focused && !focused->desktopId.empty() ? qs(focused->shownName()) : QString();
}

bool SettingsBinding::accessibilityEnabled() const {
    assertMainThread();
    return environment_.focus != nullptr && environment_.focus->accessibilityEnabled();
}

void SettingsBinding::setAppRule(const QString& desktopId, const QString& scope) {
    assertMainThread();
    QStringList rules;
    bool found = false;
    const QString prefix = desktopId + QLatin1Char(':');
    for (const QString& rule : quietApps()) {
        if (rule.startsWith(prefix)) {
            rules << prefix + scope;
            found = true;
        } else {
            rules << rule;
        }
    }
    if (!found) {
        rules << prefix + scope;
    }
    set_quietApps(rules);
}

void SettingsBinding::removeAppRule(const QString& desktopId) {
    assertMainThread();
    QStringList rules = quietApps();
    const QString prefix = desktopId + QLatin1Char(':');
    rules.removeIf([&prefix](const QString& rule) { return rule.startsWith(prefix); });
    set_quietApps(rules);
}

QString SettingsBinding::applicationName(const QString& desktopId) const {
    assertMainThread();
    if (environment_.focus != nullptr) {
        if (const DesktopApplication* app = findApplication(
                environment_.focus->installedApplications(), desktopId.toStdString())) {
            return qs(app->name);
        }
    }
    QString shown = desktopId;
    if (shown.endsWith(QStringLiteral(".desktop"))) {
        shown.chop(8);
    }
    return shown;
}

bool SettingsBinding::kwinScriptOffered() const {
    assertMainThread();
    return environment_.installKWinScript && environment_.focus != nullptr &&
           environment_.focus->source() == FocusWatchers::Source::kwin &&
           !environment_.focus->kwinReporting();
}

QString SettingsBinding::kwinScriptFolder() const {
    return QString::fromStdString((userDataHome() / "kwin" / "scripts").string());
}

void SettingsBinding::installKWinScript() {
    assertMainThread();
    if (!environment_.installKWinScript) {
        return;
    }
    const KWinScriptInstall done = environment_.installKWinScript();
    switch (done.outcome) {
    case KWinScriptInstall::Outcome::running:
        kwinScriptOutcome_ = QStringLiteral("running");
        break;
    case KWinScriptInstall::Outcome::runningNotKept:
        kwinScriptOutcome_ = QStringLiteral("runningNotKept");
        break;
    case KWinScriptInstall::Outcome::noScript:
        kwinScriptOutcome_ = QStringLiteral("noScript");
        break;
    case KWinScriptInstall::Outcome::copyFailed:
        kwinScriptOutcome_ = QStringLiteral("copyFailed");
        break;
    case KWinScriptInstall::Outcome::kwinNotAnswering:
        kwinScriptOutcome_ = QStringLiteral("kwinNotAnswering");
        break;
    }
    kwinScriptDetail_ = QString::fromStdString(done.detail);
    Q_EMIT kwinScriptResultChanged();
}

void SettingsBinding::enableAccessibility() const {
    assertMainThread();
    if (environment_.focus != nullptr) {
        environment_.focus->enableAccessibility();
    }
}

bool SettingsBinding::packImporting() const {
    assertMainThread();
    return packs_ != nullptr && packs_->importing();
}

void SettingsBinding::connectPacks() {
    if (packs_ == nullptr) {
        return;
    }
    // The list follows every change of the packs folder, a terminal's `kivo pack` included.
    connect(packs_, &PackLibrary::packsChanged, this,
            [this] { Q_EMIT typingPackOptionsChanged(); });
    connect(packs_, &PackLibrary::importingChanged, this,
            [this] { Q_EMIT packImportingChanged(); });
    connect(packs_, &PackLibrary::importFinished, this, &SettingsBinding::finishImport);
}

bool SettingsBinding::importPack(const QUrl& location) {
    assertMainThread();
    if (packs_ == nullptr) {
        return false;
    }
    return packs_->startImport(location.isLocalFile() ? location.toLocalFile().toStdString()
                                                      : location.toString().toStdString());
}

void SettingsBinding::chooseAndImportPack(QObject* window) {
    assertMainThread();
    const bool asked =
        fileChooser_ != nullptr &&
        fileChooser_->chooseFile(
            qobject_cast<QWindow*>(window),
            QCoreApplication::translate("SettingsBinding", "Import Sound Pack"),
            {QCoreApplication::translate("SettingsBinding",
                                         "Sound packs (*.zip config.json profile.yaml *.wav)")},
            [this](const QUrl& file) {
                if (!importPack(file)) {
                    Q_EMIT packImportFinished(
                        packs_ == nullptr
                            ? QCoreApplication::translate("SettingsBinding",
                                                          "there is no folder for the packs")
                            : QCoreApplication::translate("SettingsBinding",
                                                          "another import is still running"));
                }
            });
    if (!asked) {
        Q_EMIT packImportFinished(
            QCoreApplication::translate("SettingsBinding", "no file dialog could be opened"));
    }
}

void SettingsBinding::finishImport(const QString& packId, const QString& refusal) {
    if (!packId.isEmpty()) {
        settings_.typingPack(packId.toStdString()); // an imported pack is the one selected
    }
    Q_EMIT packImportFinished(refusal);
}

QString SettingsBinding::removePack(const QString& packId) {
    assertMainThread();
    if (packs_ == nullptr) {
        return QCoreApplication::translate("SettingsBinding", "there is no folder for the packs");
    }
    if (const auto removed = packs_->remove(packId.toStdString()); !removed) {
        return qs(removed.error());
    }
    if (settings_.typingPack() == packId.toStdString()) {
        settings_.typingPack(std::string());
    }
    return {};
}

SettingsBinding::~SettingsBinding() = default;

SettingsBinding* SettingsBinding::create(QQmlEngine* engine, QJSEngine*) {
    assertMainThread();
    return attachedSettingsBinding(engine);
}

#define KIVO_UI_ACCESSOR_DEFINITIONS(property, key, storage, type, fallback, field, scope, reset)  \
    KIVO_UI_TYPE(storage) SettingsBinding::property() const {                                      \
        return toUi(settings_.property());                                                         \
    }                                                                                              \
    /* Q_PROPERTY setters take every type of the table by value; only the strings copy. */         \
    void SettingsBinding::set_##property(                                                          \
        KIVO_UI_TYPE(storage) value) { /* NOLINT(performance-unnecessary-value-param) */           \
        assign(SettingId::property, toStored(value));                                              \
    }
KIVO_SETTINGS_TABLE(KIVO_UI_ACCESSOR_DEFINITIONS)
#undef KIVO_UI_ACCESSOR_DEFINITIONS

void SettingsBinding::assign(SettingId id, const SettingValue& value) {
    assertMainThread();
    // The sliders are the window's Double controls: their drags save coalesced.
    const auto save = settingInfo(id).storage == SettingStorage::Double
                          ? AppSettings::Save::coalesced
                          : AppSettings::Save::now;
    const Result<SettingValue> assigned = settings_.assign(id, value, save);
    if (assigned) {
        return; // the change stream notifies
    }
    log_.write("Settings window: " + describe(value) + " is no value of \"" +
               std::string(settingInfo(id).property) + "\" (" + assigned.error() + ") — kept " +
               describe(settings_.value(id)) + ".");
    notify(id); // the control shows the kept value again
}

void SettingsBinding::notify(SettingId id) {
    switch (id) {
#define KIVO_UI_NOTIFY(property, key, storage, type, fallback, field, scope, reset)                \
    case SettingId::property:                                                                      \
        Q_EMIT property##Changed();                                                                \
        return;
        KIVO_SETTINGS_TABLE(KIVO_UI_NOTIFY)
#undef KIVO_UI_NOTIFY
    }
}

void SettingsBinding::refreshMachineFacts() {
    assertMainThread();
    const bool hapticMissing =
        environment_.hapticTouchpadPresent && !environment_.hapticTouchpadPresent();
    const bool keyboardMissing = environment_.keyboardReadable && !environment_.keyboardReadable();
    if (hapticMissing == hapticTouchpadMissing_ && keyboardMissing == keyboardAccessMissing_) {
        return;
    }
    hapticTouchpadMissing_ = hapticMissing;
    keyboardAccessMissing_ = keyboardMissing;
    Q_EMIT machineFactsChanged();
}

void SettingsBinding::setTrayNoticeVisible(bool visible) {
    assertMainThread();
    if (trayNoticeVisible_ == visible) {
        return;
    }
    trayNoticeVisible_ = visible;
    Q_EMIT trayNoticeVisibleChanged();
}

QString SettingsBinding::versionText() const {
    assertMainThread();
    return QString::fromStdString(kivo::versionText(build_));
}

void SettingsBinding::setBuildVersion(std::optional<std::string> shortVersion,
                                      std::optional<std::string> buildNumber) {
    assertMainThread();
    build_.shortVersion = std::move(shortVersion);
    build_.buildNumber = std::move(buildNumber);
    Q_EMIT versionTextChanged();
}

void SettingsBinding::previewVoice(const QString& voice) const {
    assertMainThread();
    const auto chosen = fromRawValue<Voice>(voice.toStdString());
    if (!chosen) {
        log_.write("Settings window: no voice \"" + voice.toStdString() + "\" — preview skipped.");
        return;
    }
    environment_.invokePreviewVoice(*chosen);
}

void SettingsBinding::previewSample(const QString& name, const QString& category,
                                    double volume) const {
    assertMainThread();
    const auto chosen = fromRawValue<SoundCategory>(category.toStdString());
    if (!chosen) {
        log_.write("Settings window: no sound category \"" + category.toStdString() +
                   "\" — preview of " + name.toStdString() + " skipped.");
        return;
    }
    environment_.invokePreviewSample(name.toStdString(), *chosen, static_cast<float>(volume));
}

void SettingsBinding::testClick() const {
    assertMainThread();
    environment_.invokeTestClick();
}

void SettingsBinding::checkForUpdates() const {
    assertMainThread();
    environment_.invokeCheckForUpdates();
}

void SettingsBinding::quit() const {
    assertMainThread();
    environment_.invokeQuit();
}

void SettingsBinding::restoreDefaults() const {
    assertMainThread();
    environment_.invokeRestoreDefaults();
}

void SettingsBinding::openInputMonitoringSettings() const {
    assertMainThread();
    if (openInputMonitoringSettings_) {
        openInputMonitoringSettings_();
    }
}

QString SettingsBinding::saveProblem() const {
    assertMainThread();
    return qs(settings_.saveProblem());
}

void SettingsBinding::finishDrag() const {
    assertMainThread();
    settings_.finishDrag();
}

QString SettingsBinding::dragStartSample() const {
    assertMainThread();
    return qs(kDragStartSample);
}

QString SettingsBinding::dragDropSample() const {
    assertMainThread();
    return qs(kDragDropSample);
}

QString SettingsBinding::mouseClickSample(const QString& theme) {
    assertMainThread();
    const auto chosen = fromRawValue<MouseTheme>(theme.toStdString());
    if (!chosen) {
        return {};
    }
    return qs(clickSampleName(*chosen, random_));
}

bool SettingsBinding::hasThemeIcon(const QString& name) const {
    assertMainThread();
    return QIcon::hasThemeIcon(name);
}

} // namespace kivo
