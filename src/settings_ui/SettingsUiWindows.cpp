#include "settings_ui/SettingsUiWindows.h"

#include "settings_ui/AboutContent.h"
#include "settings_ui/EngineContext.h"
#include "settings_ui/QmlWindow.h"
#include "settings_ui/SettingsBinding.h"
#include "settings_ui/Translation.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickStyle>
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
          about(BuildInfo::fromBuild()) {
        prepareSettingsUiEngine(engine);
        attachToEngine(engine, &binding, &about);
    }

    AppSettings* store;
    SettingsBinding binding;
    AboutContent about;
    QQmlEngine engine;
};

std::shared_ptr<UiRuntime> runtimeFor(AppSettings& settings, const AppEnvironment& environment,
                                      OpenInputMonitoringSettings openInputMonitoring,
                                      LogSink& log) {
    static std::weak_ptr<UiRuntime> shared;
    if (auto existing = shared.lock(); existing && existing->store == &settings) {
        return existing;
    }
    // Fusion follows the desktop's palette (light or dark) and looks at home on every desktop;
    // an explicit QT_QUICK_CONTROLS_STYLE still wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE") && QQuickStyle::name().isEmpty()) {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }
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

std::unique_ptr<AppWindow> makeWindow(const QString& fileName, AppSettings& settings,
                                      const AppEnvironment& environment,
                                      OpenInputMonitoringSettings openInputMonitoring,
                                      LogSink& log) {
    auto runtime = runtimeFor(settings, environment, std::move(openInputMonitoring), log);
    QQmlEngine& engine = runtime->engine;
    return std::make_unique<QmlWindow>(std::move(runtime), engine, fileName, log);
}

} // namespace

std::unique_ptr<AppWindow> makeSettingsWindow(AppSettings& settings,
                                              const AppEnvironment& environment,
                                              OpenInputMonitoringSettings openInputMonitoring,
                                              LogSink& log) {
    return makeWindow(QStringLiteral("SettingsWindow.qml"), settings, environment,
                      std::move(openInputMonitoring), log);
}

std::unique_ptr<AppWindow> makeAboutWindow(AppSettings& settings, const AppEnvironment& environment,
                                           OpenInputMonitoringSettings openInputMonitoring,
                                           LogSink& log) {
    return makeWindow(QStringLiteral("AboutWindow.qml"), settings, environment,
                      std::move(openInputMonitoring), log);
}

} // namespace kivo
