// Writes screenshots of every settings tab and of the About window for review, in the light and
// the dark Fusion palette, at the scale QT_SCALE_FACTOR sets (the settings_screenshots target
// runs it at 1 and 2). Renders offscreen with Qt Quick's software renderer, over a temporary
// settings file holding the defaults, so the pictures do not depend on this machine.
//
// Usage: kivo_settings_screenshots OUTPUT_DIR SCALE_LABEL light|dark
// On a desktop the palette comes from the platform theme; the offscreen platform's theme has
// its own, so the dark one is handed to each window's QML palette instead.
#include "core/ports/LogSink.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "settings_ui/AboutContent.h"
#include "settings_ui/EngineContext.h"
#include "settings_ui/SettingsBinding.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

class StderrLog final : public kivo::LogSink {
public:
    void writeLine(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
};

// Qt's Fusion colours on a dark window, as desktops with a dark scheme hand them to Qt.
QPalette darkFusionPalette() {
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor text(0xf0, 0xf0, 0xf0);
    const QColor disabled(0x7f, 0x7f, 0x7f);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    palette.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    palette.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x5a, 0xa9, 0xf0));
    palette.setColor(QPalette::PlaceholderText, disabled);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    return palette;
}

// Sets the colours of `palette` on a window's QML palette (all groups, then the disabled one).
void applyPalette(QQuickWindow& window, const QPalette& palette) {
    auto* quick = window.property("palette").value<QObject*>();
    if (quick == nullptr) {
        return;
    }
    const std::pair<const char*, QPalette::ColorRole> roles[] = {
        {"window", QPalette::Window},
        {"windowText", QPalette::WindowText},
        {"base", QPalette::Base},
        {"alternateBase", QPalette::AlternateBase},
        {"text", QPalette::Text},
        {"button", QPalette::Button},
        {"buttonText", QPalette::ButtonText},
        {"brightText", QPalette::BrightText},
        {"light", QPalette::Light},
        {"midlight", QPalette::Midlight},
        {"mid", QPalette::Mid},
        {"dark", QPalette::Dark},
        {"shadow", QPalette::Shadow},
        {"highlight", QPalette::Highlight},
        {"highlightedText", QPalette::HighlightedText},
        {"link", QPalette::Link},
        {"toolTipBase", QPalette::ToolTipBase},
        {"toolTipText", QPalette::ToolTipText},
        {"placeholderText", QPalette::PlaceholderText},
    };
    for (const auto& [name, role] : roles) {
        quick->setProperty(name, palette.color(QPalette::Active, role));
    }
    if (auto* disabled = quick->property("disabled").value<QObject*>()) {
        for (const auto& [name, role] : roles) {
            disabled->setProperty(name, palette.color(QPalette::Disabled, role));
        }
    }
}

QQuickWindow* load(QQmlEngine& engine, const char* file) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Kivo/SettingsUi/qml/") +
                                          QString::fromLatin1(file)));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (window == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    }
    return window;
}

bool save(QQuickWindow& window, const QDir& out, const QString& name) {
    window.show();
    QImage shot = window.grabWindow();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), shot.width(), shot.height());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 ||
        (std::string_view(argv[3]) != "light" && std::string_view(argv[3]) != "dark")) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SCALE_LABEL light|dark\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString scale = QString::fromLocal8Bit(argv[2]);
    const QString paletteName = QString::fromLatin1(argv[3]);
    const bool dark = paletteName == QLatin1String("dark");
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    QTemporaryDir dir;
    StderrLog log;
    kivo::QSettingsKeyValueStore store(dir.filePath(QStringLiteral("Kivo.conf")));
    kivo::QtMainQueue mainQueue;
    kivo::SettingsSnapshot snapshot;
    kivo::AppSettings settings(store, mainQueue, snapshot, log);
    kivo::AppEnvironment environment;
    kivo::SettingsBinding binding(settings, environment, {}, log, kivo::BuildInfo::fromBuild());
    kivo::AboutContent about(kivo::BuildInfo::fromBuild());

    const char* tabs[] = {"general", "scroll", "typing", "mouse", "gestures"};
    QQmlEngine engine;
    kivo::prepareSettingsUiEngine(engine);
    kivo::attachToEngine(engine, &binding, &about);
    std::unique_ptr<QQuickWindow> window(load(engine, "SettingsWindow.qml"));
    std::unique_ptr<QQuickWindow> aboutWindow(load(engine, "AboutWindow.qml"));
    if (!window || !aboutWindow) {
        return 1;
    }
    if (dark) {
        applyPalette(*window, darkFusionPalette());
        applyPalette(*aboutWindow, darkFusionPalette());
    }
    QObject* view = window->property("view").value<QObject*>();
    bool ok = true;
    for (int tab = 0; tab < 5; ++tab) {
        view->setProperty("currentIndex", tab);
        ok = save(*window, out,
                  QStringLiteral("settings-%1-%2@%3x")
                      .arg(QString::fromLatin1(tabs[tab]), paletteName, scale)) &&
             ok;
    }
    // The General tab scrolled to its end.
    if (auto* general = view->findChild<QObject*>(QStringLiteral("generalTab"))) {
        view->setProperty("currentIndex", 0);
        general->setProperty("contentY", 10000);
        QMetaObject::invokeMethod(general, "scrollTo", Q_ARG(double, 10000.0));
        ok = save(*window, out,
                  QStringLiteral("settings-general-end-%1@%2x").arg(paletteName, scale)) &&
             ok;
    }
    ok = save(*aboutWindow, out, QStringLiteral("about-%1@%2x").arg(paletteName, scale)) && ok;
    return ok ? 0 : 1;
}
