#include "settings_ui/SettingsUiWindows.h"

#include "core/util/MainThread.h"
#include "settings_ui/AboutContent.h"
#include "settings_ui/EngineContext.h"
#include "settings_ui/FileChooser.h"
#include "settings_ui/QmlWindow.h"
#include "settings_ui/SettingsBinding.h"
#include "settings_ui/Translation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTranslator>

namespace kivo {
namespace {

// One engine, binding and About content for all windows made over the same store. Members
// are destroyed in reverse order: the engine before the objects it binds to.
struct UiRuntime {
    UiRuntime(AppSettings& settings, const AppEnvironment& environment,
              OpenInputMonitoringSettings openInputMonitoring, LogSink& log)
        : store(&settings), binding(settings, environment, std::move(openInputMonitoring), log,
                                    BuildInfo::fromBuild()),
          about(BuildInfo::fromBuild()), files(makeDesktopFileChooser(log)) {
        binding.setFileChooser(files.get());
        prepareSettingsUiEngine(engine);
        attachToEngine(engine, &binding, &about);
    }

    AppSettings* store;
    SettingsBinding binding;
    AboutContent about;
    std::unique_ptr<FileChooser> files;
    QQmlEngine engine;
};

// Fusion draws with the desktop's palette (light or dark) and looks at home on every desktop.
// A style the user names (QT_QUICK_CONTROLS_STYLE, qtquickcontrols2.conf) is kept where it
// draws with the palette too (org.kde.desktop on Plasma, Basic, Imagine); Material and
// Universal bring colours of their own that fight the palette every other colour of the
// windows comes from (their light text vanished on the palette's light boxes), so Fusion
// stands in for them.
void chooseStyle() {
    const QString named = QQuickStyle::name().section(QLatin1Char('.'), -1);
    if (named.isEmpty() || named.compare(QLatin1String("Material"), Qt::CaseInsensitive) == 0 ||
        named.compare(QLatin1String("Universal"), Qt::CaseInsensitive) == 0) {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }
}

// The windows are static forms: Qt Quick's software renderer draws them at the screen's pixel
// ratio without loading a GL driver, which keeps the tray application's memory and the first
// opening small (under Xvfb's software GL: about 25 MB and 110 ms instead of 110 MB and 330 ms).
// QT_QUICK_BACKEND still chooses otherwise; once a Quick window exists the choice is made.
void useSoftwareRendering() {
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        return;
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (qobject_cast<QQuickWindow*>(window) != nullptr) {
            return;
        }
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

std::shared_ptr<UiRuntime> runtimeFor(AppSettings& settings, const AppEnvironment& environment,
                                      OpenInputMonitoringSettings openInputMonitoring,
                                      LogSink& log) {
    static std::weak_ptr<UiRuntime> shared;
    if (auto existing = shared.lock(); existing && existing->store == &settings) {
        return existing;
    }
    useSoftwareRendering();
    chooseStyle();
    if (QCoreApplication::instance() != nullptr &&
        QCoreApplication::instance()->findChild<QTranslator*>(
            QStringLiteral("kivoTranslator"), Qt::FindDirectChildrenOnly) == nullptr) {
        installKivoTranslation();
    }
    auto runtime =
        std::make_shared<UiRuntime>(settings, environment, std::move(openInputMonitoring), log);
    shared = runtime;
    return runtime;
}

std::unique_ptr<AppWindow> makeWindow(const QString& fileName, const QString& title,
                                      AppSettings& settings, const AppEnvironment& environment,
                                      OpenInputMonitoringSettings openInputMonitoring,
                                      LogSink& log) {
    auto runtime = runtimeFor(settings, environment, std::move(openInputMonitoring), log);
    QQmlEngine& engine = runtime->engine;
    return std::make_unique<QmlWindow>(std::move(runtime), engine, fileName, title, log);
}

} // namespace

std::unique_ptr<AppWindow> makeSettingsWindow(AppSettings& settings,
                                              const AppEnvironment& environment,
                                              OpenInputMonitoringSettings openInputMonitoring,
                                              LogSink& log) {
    assertMainThread();
    return makeWindow(QStringLiteral("SettingsWindow.qml"),
                      QCoreApplication::translate("SettingsUiWindows", "Kivo Settings"), settings,
                      environment, std::move(openInputMonitoring), log);
}

std::unique_ptr<AppWindow> makeAboutWindow(AppSettings& settings, const AppEnvironment& environment,
                                           OpenInputMonitoringSettings openInputMonitoring,
                                           LogSink& log) {
    assertMainThread();
    return makeWindow(QStringLiteral("AboutWindow.qml"),
                      QCoreApplication::translate("SettingsUiWindows", "About Kivo"), settings,
                      environment, std::move(openInputMonitoring), log);
}

} // namespace kivo
