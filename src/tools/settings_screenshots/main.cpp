// Writes screenshots of every settings tab (and the General tab scrolled to its end) and of the
// About window for review: in English and German, the light and the dark Fusion palette (set
// as the application's palette, as a desktop's platform theme sets it), and
// two work areas, a 1024 × 600 and a 1920 × 1080 screen each below a 28-pixel top panel, at the
// scale QT_SCALE_FACTOR sets (the settings_screenshots target runs it at 1 and 2). Each window
// gets the size and position the product gives it there (placeInWorkArea, with a typical
// window-manager frame), so a window too tall for the work area shows as the shorter, scrolling
// window a user gets. Beside the windows, one picture per work area shows the whole screen: the
// panel and the settings window placed on it. Renders offscreen with Qt Quick's software
// renderer, over a temporary settings file holding the defaults, so the pictures do not depend
// on this machine.
//
// Usage: kivo_settings_screenshots OUTPUT_DIR SCALE_LABEL
// Names: <window>-<language>-<palette>@<scale>x-<screen>.png, screen-<language>-<palette>@...
#include "ReviewPalettes.h"
#include "core/ports/LogSink.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "settings_ui/AboutContent.h"
#include "settings_ui/EngineContext.h"
#include "settings_ui/SettingsBinding.h"
#include "settings_ui/Translation.h"
#include "settings_ui/WindowPalette.h"
#include "settings_ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

class StderrLog final : public kivo::LogSink {
public:
    void writeLine(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
};

// A screen in device pixels below a panel of kPanel logical pixels, and the frame a window
// manager typically draws around a window (a title bar and thin borders), in logical pixels.
struct Screen {
    const char* name;
    QSize pixels;
};
constexpr Screen kScreens[] = {{"1024x600", {1024, 600}}, {"1920x1080", {1920, 1080}}};
constexpr int kPanel = 28;
const QMargins kFrame(1, 28, 1, 1);

QQuickWindow* load(QQmlEngine& engine, const char* file) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Kivo/SettingsUi/qml/") +
                                          QString::fromLatin1(file)));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (window == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    }
    return window;
}

// The work area of `screen` in logical pixels at `scale`.
QRect workArea(const Screen& screen, double scale) {
    const QSize logical(static_cast<int>(std::floor(screen.pixels.width() / scale)),
                        static_cast<int>(std::floor(screen.pixels.height() / scale)));
    return {0, kPanel, logical.width(), logical.height() - kPanel};
}

// Sizes `window` as the product does for the work area and returns its geometry there.
QRect place(QQuickWindow& window, QSize wanted, const QRect& area) {
    window.hide();
    const QRect geometry = kivo::placeInWorkArea(wanted, kFrame, area);
    window.setMinimumSize(QSize(1, 1));
    window.setMaximumSize(geometry.size());
    window.setMinimumSize(geometry.size());
    window.resize(geometry.size()); // a resize event: ApplicationWindow lays its content out
    return geometry;
}

QImage grab(QQuickWindow& window) {
    window.show();
    // The platform's geometry events (a new size) reach the window's layout first.
    QCoreApplication::processEvents();
    return window.grabWindow();
}

bool save(const QImage& shot, const QDir& out, const QString& name) {
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), shot.width(), shot.height());
    return true;
}

// The whole screen: the desktop, the panel, and `shot` framed at `geometry` (logical pixels).
QImage screenWith(const Screen& screen, double scale, const QImage& shot, const QRect& geometry,
                  const QString& title, const QPalette& palette) {
    QImage image(screen.pixels, QImage::Format_RGB32);
    image.fill(QColor(0x4a, 0x60, 0x78));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.fillRect(QRect(0, 0, screen.pixels.width(), kPanel), QColor(0x20, 0x20, 0x20));
    const QRect frame = geometry.marginsAdded(kFrame);
    painter.fillRect(frame, palette.color(QPalette::Mid));
    painter.fillRect(QRect(frame.topLeft(), QSize(frame.width(), kFrame.top())),
                     palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::ButtonText));
    painter.drawText(QRect(frame.topLeft(), QSize(frame.width(), kFrame.top())), Qt::AlignCenter,
                     title);
    painter.drawImage(QRectF(geometry), shot);
    return image;
}

} // namespace

// The offscreen platform warns at every change of a window's size limits; nothing to say here.
void quietSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message != QLatin1String("This plugin does not support propagateSizeHints()")) {
        qt_message_output(type, context, message);
    }
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SCALE_LABEL\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietSizeHints);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString scaleLabel = QString::fromLocal8Bit(argv[2]);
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

    QQmlEngine engine;
    kivo::prepareSettingsUiEngine(engine);
    kivo::attachToEngine(engine, &binding, &about);
    std::unique_ptr<QQuickWindow> window(load(engine, "SettingsWindow.qml"));
    std::unique_ptr<QQuickWindow> aboutWindow(load(engine, "AboutWindow.qml"));
    if (!window || !aboutWindow) {
        return 1;
    }
    // As the product's windows: the application's palette, which each palette below replaces.
    kivo::followApplicationPalette(*window);
    kivo::followApplicationPalette(*aboutWindow);
    const QPalette light = QGuiApplication::palette();
    // Native windows from the start, so that every resize below reaches the windows' layout.
    window->create();
    aboutWindow->create();
    const QSize settingsSize = window->size();
    const QSize aboutSize = aboutWindow->size();
    const double scale = window->devicePixelRatio();
    QObject* view = window->property("view").value<QObject*>();
    auto* general = window->findChild<QQuickItem*>(QStringLiteral("generalTab"));
    auto* aboutScroller = aboutWindow->findChild<QQuickItem*>(QStringLiteral("aboutScroller"));
    // The Quiet tab's rules of applications, two of them (of applications not installed here,
    // so shown by their ids), for the shot of its Applications section.
    binding.set_quietApps({QStringLiteral("org.example.TextEditor.desktop:typing"),
                           QStringLiteral("org.example.Game.desktop:everything")});
    auto* quiet = window->findChild<QQuickItem*>(QStringLiteral("quietTab"));
    auto* applications = window->findChild<QQuickItem*>(QStringLiteral("applicationSection"));
    const char* tabs[] = {"general", "scroll", "typing", "mouse", "gestures", "quiet"};
    const char* pages[] = {"generalTab", "scrollTab",  "typingTab",
                           "mouseTab",   "gestureTab", "quietTab"};

    bool ok = true;
    for (const char* language : {"en", "de"}) {
        kivo::installKivoTranslation(QLocale(
            std::string_view(language) == "de" ? QStringLiteral("de_DE") : QStringLiteral("C")));
        engine.retranslate();
        for (const char* paletteName : {"light", "dark"}) {
            const bool dark = std::string_view(paletteName) == "dark";
            const QPalette palette = dark ? kivo::review::darkFusionPalette() : light;
            QGuiApplication::setPalette(palette);
            for (const Screen& screen : kScreens) {
                const QRect area = workArea(screen, scale);
                const QString suffix = QStringLiteral("-%1-%2@%3x-%4")
                                           .arg(QLatin1String(language), QLatin1String(paletteName),
                                                scaleLabel, QLatin1String(screen.name));
                const QRect geometry = place(*window, settingsSize, area);
                QImage first;
                for (int tab = 0; tab < static_cast<int>(std::size(tabs)); ++tab) {
                    view->setProperty("currentIndex", tab);
                    if (auto* page = window->findChild<QQuickItem*>(QLatin1String(pages[tab]))) {
                        QMetaObject::invokeMethod(page, "scrollTo", Q_ARG(double, 0.0));
                    }
                    const QImage shot = grab(*window);
                    if (tab == 0) {
                        first = shot;
                    }
                    ok = save(shot, out,
                              QStringLiteral("settings-%1").arg(QLatin1String(tabs[tab])) +
                                  suffix) &&
                         ok;
                }
                if (quiet != nullptr && applications != nullptr) {
                    auto* content = quiet->property("contentItem").value<QQuickItem*>();
                    view->setProperty("currentIndex", 5);
                    QMetaObject::invokeMethod(
                        quiet, "scrollTo",
                        Q_ARG(double, applications->mapToItem(content, QPointF()).y() - 16));
                    ok =
                        save(grab(*window), out, QStringLiteral("settings-quiet-rules") + suffix) &&
                        ok;
                    QMetaObject::invokeMethod(quiet, "scrollTo", Q_ARG(double, 0.0));
                }
                view->setProperty("currentIndex", 0);
                if (general != nullptr) {
                    QMetaObject::invokeMethod(general, "scrollTo", Q_ARG(double, 100000.0));
                    ok =
                        save(grab(*window), out, QStringLiteral("settings-general-end") + suffix) &&
                        ok;
                    QMetaObject::invokeMethod(general, "scrollTo", Q_ARG(double, 0.0));
                }
                window->hide();
                place(*aboutWindow, aboutSize, area);
                if (aboutScroller != nullptr) {
                    aboutScroller->setProperty("contentY", 0);
                }
                ok = save(grab(*aboutWindow), out, QStringLiteral("about") + suffix) && ok;
                aboutWindow->hide();
                ok = save(screenWith(screen, scale, first, geometry, window->title(), palette), out,
                          QStringLiteral("screen") + suffix) &&
                     ok;
            }
        }
    }
    return ok ? 0 : 1;
}
