#include "UiTestFixture.h"

#include "ItemChecks.h"
#include "ReviewPalettes.h"
#include "settings_ui/EngineContext.h"
#include "settings_ui/QmlWindow.h"
#include "settings_ui/SettingsBinding.h"
#include "settings_ui/SettingsUiWindows.h"
#include "settings_ui/Translation.h"

#include <sndfile.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <utility>

namespace kivo::test {
namespace {

// A bridge with no slots installed, the test's pack library, quiet state, output routing,
// focus watchers, tray-host signal and sound outage.
AppEnvironment environmentOver(UiTestFixture& f) {
    PackLibrary& packs = f.packs;
    QuietState& quiet = f.quiet;
    OutputRouting& routing = f.routing;
    FocusWatchers& focus = f.focus;
    ChangeSignal<>& trayHostAppeared = f.trayHostAppeared;
    AppEnvironment environment;
    environment.soundOutage = [&f] { return f.soundOutage; };
    environment.soundOutageChanged = &f.soundOutageChanged;
    environment.packs = &packs;
    environment.quiet = &quiet;
    environment.routing = &routing;
    environment.focus = &focus;
    environment.trayHostAppeared = &trayHostAppeared;
    return environment;
}

std::optional<QuietReason> quietReasonNamed(const QString& name) {
    for (std::size_t i = 0; i < kQuietReasonCount; ++i) {
        const auto reason = static_cast<QuietReason>(i);
        if (name.toStdString() == toString(reason)) {
            return reason;
        }
    }
    return std::nullopt;
}

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant toQml(const SettingValue& value) {
    struct Convert {
        QVariant operator()(bool b) const { return b; }
        QVariant operator()(double d) const { return d; }
        QVariant operator()(std::int64_t i) const { return static_cast<int>(i); }
        QVariant operator()(const std::string& s) const { return QString::fromStdString(s); }
        QVariant operator()(const StoredList& list) const {
            QStringList items;
            for (const std::string& item : list) {
                items << QString::fromStdString(item);
            }
            return items;
        }
    };
    return std::visit(Convert{}, value);
}

std::optional<std::string> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

QWindow* findWindow(const QString& title) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->title() == title) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

bool Harness::assign(const QString& property, const QVariant& value) {
    const auto id = settingNamed(property.toStdString());
    if (!id) {
        return false;
    }
    SettingValue stored;
    switch (settingInfo(*id).storage) {
    case SettingStorage::Bool:
        stored = value.toBool();
        break;
    case SettingStorage::Double:
        stored = value.toDouble();
        break;
    case SettingStorage::Integer:
        stored = static_cast<std::int64_t>(value.toLongLong());
        break;
    case SettingStorage::RawString:
    case SettingStorage::String:
        stored = value.toString().toStdString();
        break;
    case SettingStorage::List: {
        StoredList items;
        for (const QString& item : value.toStringList()) {
            items.push_back(item.toStdString());
        }
        stored = std::move(items);
        break;
    }
    }
    return fixture_.settings.assign(*id, stored).has_value();
}

void Harness::blockSettingsFile(bool blocked) {
    const std::filesystem::path file = fixture_.store.fileName().toStdString();
    std::error_code ignored;
    std::filesystem::remove(file, ignored); // a file, or the empty folder standing in for it
    if (blocked) {
        std::filesystem::create_directory(file);
    }
}

QVariant Harness::storedText(const QString& key) const {
    const QSettings file(fixture_.store.fileName(), QSettings::NativeFormat);
    return file.contains(key) ? file.value(key) : QVariant();
}

void Harness::restoreDefaults() {
    fixture_.settings.restoreDefaults();
}

QString Harness::settingKey(const QString& property) const {
    const auto id = settingNamed(property.toStdString());
    return id ? qs(settingInfo(*id).key) : QString();
}

QStringList Harness::settingNames() const {
    QStringList names;
    for (const SettingInfo& info : settingInfos()) {
        names.append(qs(info.property));
    }
    return names;
}

QStringList Harness::restoredSettingNames() const {
    QStringList names;
    for (const SettingInfo& info : settingInfos()) {
        if (info.restoredByDefaults) {
            names.append(qs(info.property));
        }
    }
    return names;
}

QVariant Harness::registeredDefault(const QString& property) const {
    const auto id = settingNamed(property.toStdString());
    return id ? toQml(kivo::registeredDefault(*id)) : QVariant();
}

void Harness::setEnvironmentSlotsPresent(bool present) {
    if (present) {
        fixture_.fillEnvironment();
    } else {
        fixture_.environment = environmentOver(fixture_);
    }
}

void Harness::installApplication(const QString& desktopId, const QString& name,
                                 const QString& wmClass) {
    const auto folder = fixture_.dir.path() / "data" / "applications";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / desktopId.toStdString())
        << "[Desktop Entry]\nType=Application\nName=" << name.toStdString()
        << "\nExec=" << wmClass.toStdString() << "\nStartupWMClass=" << wmClass.toStdString()
        << "\n";
    Q_EMIT fixture_.focus.changed();
}

void Harness::focusWindow(const QString& wmClass) {
    FocusedApplication focused;
    focused.window.wmClass = wmClass.toStdString();
    focused.window.wmInstance = wmClass.toLower().toStdString();
    fixture_.focus.focusQuiet().setFocus(focused);
    Q_EMIT fixture_.focus.changed();
}

void Harness::reportQuiet(const QString& reason, const QString& detail) {
    if (const auto named = quietReasonNamed(reason)) {
        fixture_.quiet.report(*named, QuietScope::everything(), detail.toStdString());
    }
}

void Harness::clearQuiet(const QString& reason) {
    if (const auto named = quietReasonNamed(reason)) {
        fixture_.quiet.clear(*named);
    }
}

void Harness::setTrayNoticeVisible(bool visible) {
    fixture_.binding.setTrayNoticeVisible(visible);
}

void Harness::announceTrayHost() {
    fixture_.trayHostAppeared.emit();
}

namespace {

SettingsBinding* productBinding() {
    QWindow* window = findWindow(QStringLiteral("Kivo Settings"));
    return window != nullptr ? attachedSettingsBinding(qmlEngine(window)) : nullptr;
}

} // namespace

void Harness::setProductTrayNoticeVisible(bool visible) {
    if (SettingsBinding* binding = productBinding()) {
        binding->setTrayNoticeVisible(visible);
    }
}

bool Harness::productTrayNoticeShown() const {
    QWindow* window = findWindow(QStringLiteral("Kivo Settings"));
    SettingsBinding* binding = productBinding();
    if (window == nullptr || binding == nullptr || !binding->trayNoticeVisible()) {
        return false;
    }
    const auto* notice = window->findChild<QQuickItem*>(QStringLiteral("trayNotice"));
    return notice != nullptr && notice->isVisible();
}

void Harness::closeSettingsWindowByUser() {
    if (QWindow* window = findWindow(QStringLiteral("Kivo Settings"))) {
        window->close();
    }
}

void Harness::setVersion(const QVariant& shortVersion, const QVariant& buildNumber) {
    fixture_.binding.setBuildVersion(optionalText(shortVersion), optionalText(buildNumber));
    fixture_.build.shortVersion = optionalText(shortVersion);
    fixture_.build.buildNumber = optionalText(buildNumber);
    fixture_.about.setBuildInfo(fixture_.build);
}

void Harness::setLinks(const QString& makerAddress, const QString& makerText,
                       const QString& productAddress, const QString& productText) {
    fixture_.build.makerSite = {makerAddress.toStdString(), makerText.toStdString()};
    fixture_.build.productSite = {productAddress.toStdString(), productText.toStdString()};
    fixture_.about.setBuildInfo(fixture_.build);
}

QStringList Harness::logLines() const {
    QStringList lines;
    for (const std::string& line : fixture_.log.lines) {
        lines.append(QString::fromStdString(line));
    }
    return lines;
}

void Harness::reportDevices(const QVariantList& devices, const QString& defaultName,
                            const QString& current) {
    OutputDevices list;
    list.known = true;
    for (const QVariant& entry : devices) {
        const QVariantMap fields = entry.toMap();
        const QString form = fields.value(QStringLiteral("form")).toString();
        list.devices.push_back(
            {fields.value(QStringLiteral("name")).toString().toStdString(),
             fields.value(QStringLiteral("description")).toString().toStdString(),
             form == QStringLiteral("headphones") ? OutputForm::headphones
             : form == QStringLiteral("speakers") ? OutputForm::speakers
                                                  : OutputForm::unknown,
             fields.value(QStringLiteral("bluetooth")).toBool()});
    }
    list.defaultName = defaultName.toStdString();
    list.current = current.toStdString();
    fixture_.output.reportDevices(list);
}

void Harness::reportNoDevices() {
    fixture_.output.reportDevices(OutputDevices{});
}

void Harness::reportSoundOutage(const QString& reason) {
    fixture_.soundOutage =
        reason.isEmpty() ? std::nullopt : std::optional<std::string>(reason.toStdString());
    fixture_.soundOutageChanged.emit();
}

bool Harness::useLocale(const QString& locale) {
    const bool found = installKivoTranslation(QLocale(locale));
    fixture_.engine.retranslate();
    return found;
}

void Harness::openSettingsWindow() {
    if (!fixture_.settingsWindow) {
        fixture_.settingsWindow = makeSettingsWindow(
            fixture_.settings, fixture_.environment,
            [this] {
                record({{QStringLiteral("slot"), QStringLiteral("openInputMonitoringSettings")}});
            },
            fixture_.log);
    }
    fixture_.settingsWindow->show();
}

void Harness::closeSettingsWindow() {
    if (fixture_.settingsWindow) {
        fixture_.settingsWindow->close();
    }
}

bool Harness::settingsWindowVisible() const {
    return fixture_.settingsWindow && fixture_.settingsWindow->isVisible();
}

void Harness::openAboutWindow() {
    if (!fixture_.aboutWindow) {
        fixture_.aboutWindow =
            makeAboutWindow(fixture_.settings, fixture_.environment, {}, fixture_.log);
    }
    fixture_.aboutWindow->show();
}

bool Harness::aboutWindowVisible() const {
    return fixture_.aboutWindow && fixture_.aboutWindow->isVisible();
}

int Harness::windowCount(const QString& title) const {
    int count = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        count += window->title() == title ? 1 : 0;
    }
    return count;
}

QVariantMap Harness::windowFacts(const QString& title) const {
    QWindow* window = findWindow(title);
    if (window == nullptr) {
        return {};
    }
    return {{QStringLiteral("title"), window->title()},
            {QStringLiteral("width"), window->width()},
            {QStringLiteral("height"), window->height()},
            {QStringLiteral("minimumWidth"), window->minimumWidth()},
            {QStringLiteral("maximumWidth"), window->maximumWidth()},
            {QStringLiteral("minimumHeight"), window->minimumHeight()},
            {QStringLiteral("maximumHeight"), window->maximumHeight()},
            {QStringLiteral("minimizable"), window->flags().testFlag(Qt::WindowMinimizeButtonHint)},
            {QStringLiteral("maximizable"), window->flags().testFlag(Qt::WindowMaximizeButtonHint)},
            {QStringLiteral("x"), window->x()},
            {QStringLiteral("y"), window->y()}};
}

void Harness::moveWindow(const QString& title, int x, int y) {
    if (QWindow* window = findWindow(title)) {
        window->setPosition(x, y);
    }
}

namespace {

QQuickWindow* quickWindowOf(const std::unique_ptr<AppWindow>& window) {
    const auto* qml = dynamic_cast<const QmlWindow*>(window.get());
    return qml != nullptr ? qml->window() : nullptr;
}

} // namespace

bool ScriptedFileChooser::chooseFile(QWindow* parent, const QString& title,
                                     const QStringList& nameFilters, Chosen chosen) {
    requests.append(QVariantMap{{QStringLiteral("title"), title},
                                {QStringLiteral("filters"), nameFilters},
                                {QStringLiteral("hasParent"), parent != nullptr}});
    pending = std::move(chosen);
    return true;
}

QVariantList Harness::fileDialogRequests() const {
    return fixture_.files.requests;
}

bool Harness::answerFileDialog(const QUrl& file) {
    if (!fixture_.files.pending) {
        return false;
    }
    auto chosen = std::exchange(fixture_.files.pending, {});
    if (!file.isEmpty()) {
        chosen(file);
    }
    return true;
}

void Harness::setMachine(bool hapticTouchpad, bool keyboardReadable) {
    fixture_.hapticTouchpad = hapticTouchpad;
    fixture_.keyboardReadable = keyboardReadable;
    fixture_.binding.refreshMachineFacts();
}

QQuickItem* Harness::settingsWindowContent() const {
    QQuickWindow* window = quickWindowOf(fixture_.settingsWindow);
    return window != nullptr ? window->contentItem() : nullptr;
}

QObject* Harness::settingsWindowView() const {
    QQuickWindow* window = quickWindowOf(fixture_.settingsWindow);
    return window != nullptr ? window->property("view").value<QObject*>() : nullptr;
}

QQuickItem* Harness::aboutWindowContent() const {
    QQuickWindow* window = quickWindowOf(fixture_.aboutWindow);
    return window != nullptr ? window->contentItem() : nullptr;
}

void Harness::dropWindows() {
    fixture_.settingsWindow.reset();
    fixture_.aboutWindow.reset();
}

void Harness::usePalette(const QString& name) {
    QGuiApplication::setPalette(name == QLatin1String("dark") ? review::darkFusionPalette()
                                                              : startPalette_);
}

void Harness::useFontPointSize(int points) {
    QFont font = startFont_;
    if (points > 0) {
        font.setPointSize(points);
    }
    QGuiApplication::setFont(font);
}

QColor Harness::settingsWindowColour(const QString& role) const {
    QQuickWindow* window = quickWindowOf(fixture_.settingsWindow);
    auto* palette = window != nullptr ? window->property("palette").value<QObject*>() : nullptr;
    return palette != nullptr ? palette->property(role.toLatin1().constData()).value<QColor>()
                              : QColor();
}

QStringList Harness::layoutProblems(QQuickItem* root) const {
    return kivo::test::layoutProblems(root);
}

QVariantList Harness::textContrasts(QQuickItem* root) const {
    return kivo::test::textContrasts(root);
}

QVariantList Harness::shapeContrasts(QQuickItem* root) const {
    return kivo::test::shapeContrasts(root);
}

QVariantMap Harness::focusMark(QQuickItem* control) const {
    return kivo::test::focusMark(control);
}

QVariantMap Harness::accessibleFacts(QQuickItem* item) const {
    QAccessible::setActive(true);
    QAccessibleInterface* node =
        item != nullptr ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (node == nullptr) {
        return {};
    }
    QAccessibleActionInterface* actions = node->actionInterface();
    return {{"name", node->text(QAccessible::Name)},
            {"role", QString::fromLatin1(
                         QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role()))},
            {"actions", actions != nullptr ? actions->actionNames() : QStringList()}};
}

bool Harness::doAccessibleAction(QQuickItem* item, const QString& action) const {
    QAccessible::setActive(true);
    QAccessibleInterface* node =
        item != nullptr ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface* actions = node != nullptr ? node->actionInterface() : nullptr;
    if (actions == nullptr || !actions->actionNames().contains(action)) {
        return false;
    }
    actions->doAction(action);
    return true;
}

UiTestFixture::UiTestFixture(QQmlEngine& testEngine)
    : engine(testEngine), store(QString::fromStdString((dir.path() / "Kivo.conf").string())),
      settings(store, mainQueue, snapshot, log), packs(dir.path() / "packs", log),
      dataDirsSet(
          qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir.path() / "data").string())) &&
          qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((dir.path() / "data").string()))),
      focus(settings, quiet, log, QDBusConnection(QStringLiteral("kivo-ui-test-no-bus")),
            FocusSession{}),
      environment(environmentOver(*this)),
      binding(
          settings, environment,
          [this] {
              harness.record(
                  {{QStringLiteral("slot"), QStringLiteral("openInputMonitoringSettings")}});
          },
          log, BuildInfo::fromBuild()),
      about(build), harness(*this) {
    fillEnvironment();
    binding.setFileChooser(&files);
    about.setOpener([this](const QUrl& url) { harness.recordOpened(url.toString()); });
    prepareSettingsUiEngine(engine);
    attachToEngine(engine, &binding, &about);
    qmlRegisterSingletonInstance("KivoTest", 1, 0, "Harness", &harness);
}

UiTestFixture::~UiTestFixture() {
    // The windows' engine binds to the store: it goes first.
    settingsWindow.reset();
    aboutWindow.reset();
}

void UiTestFixture::fillEnvironment() {
    environment.previewVoice = [this](Voice voice) {
        harness.record({{QStringLiteral("slot"), QStringLiteral("previewVoice")},
                        {QStringLiteral("voice"), qs(rawValue(voice))}});
    };
    environment.previewSample = [this](const std::string& name, SoundCategory category,
                                       float volume) {
        harness.record({{QStringLiteral("slot"), QStringLiteral("previewSample")},
                        {QStringLiteral("name"), QString::fromStdString(name)},
                        {QStringLiteral("category"), qs(rawValue(category))},
                        {QStringLiteral("volume"), volume}});
    };
    const auto plain = [this](const char* slot) {
        return [this, slot] {
            harness.record({{QStringLiteral("slot"), QString::fromUtf8(slot)}});
        };
    };
    environment.hapticTouchpadPresent = [this] { return hapticTouchpad; };
    environment.keyboardReadable = [this] { return keyboardReadable; };
    environment.testClick = plain("testClick");
    environment.checkForUpdates = plain("checkForUpdates");
    environment.openSettings = plain("openSettings");
    environment.quit = plain("quit");
    // As the application installs it: the store restores itself.
    environment.restoreDefaults = [this] {
        harness.record({{QStringLiteral("slot"), QStringLiteral("restoreDefaults")}});
        settings.restoreDefaults();
    };
}

QUrl Harness::writePack(const QString& packId, bool broken) {
    return broken ? writePackWith(packId, {}) : writePackWith(packId, R"({"30":"a.wav"})");
}

QUrl Harness::writePackWith(const QString& packId, const QString& defines) {
    const std::filesystem::path folder = fixture_.dir.path() / "sources" / packId.toStdString();
    std::filesystem::create_directories(folder);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (SNDFILE* file = sf_open((folder / "a.wav").c_str(), SFM_WRITE, &info)) {
        const std::vector<float> frames(480, 0.25F);
        sf_writef_float(file, frames.data(), static_cast<sf_count_t>(frames.size()));
        sf_close(file);
    }
    std::ofstream config(folder / "config.json", std::ios::binary);
    config << (defines.isEmpty() ? std::string("{\"id\":")
                                 : "{\"id\":\"" + packId.toStdString() + "\",\"name\":\"Pack " +
                                       packId.toStdString() +
                                       "\",\"author\":\"Ann\",\"license\":\"CC0-1.0\","
                                       "\"key_define_type\":\"multi\",\"defines\":" +
                                       defines.toStdString() + "}");
    return QUrl::fromLocalFile(QString::fromStdString((folder / "config.json").string()));
}

void Harness::removePackFolder(const QString& packId) {
    std::error_code error;
    std::filesystem::remove_all(fixture_.dir.path() / "packs" / packId.toStdString(), error);
}

QStringList Harness::packFolders() const {
    QStringList names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(fixture_.dir.path() / "packs", error)) {
        names.append(QString::fromStdString(entry.path().filename().string()));
    }
    names.sort();
    return names;
}

} // namespace kivo::test
