// Times the settings window's openings as the tray application performs them (loading the
// windows' module from the build tree and makeSettingsWindow on the first, then show()) to the
// first frame the scene graph swaps onto the screen, and reads this process's
// resident memory before, with the window open and after closing it. Run it under a real X
// server (bench/settings-window.sh starts Xvfb); one process per first opening.
//
// Prints: first_open_ms second_open_ms rss_before_kb rss_open_kb rss_closed_kb
#include "app/windows/SettingsUiModule.h"
#include "core/ports/LogSink.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string_view>

namespace {

class StderrLog final : public kivo::LogSink {
public:
    void writeLine(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
};

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}

QWindow* settingsWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->title() == QLatin1String("Kivo Settings")) {
            return window;
        }
    }
    return nullptr;
}

// Receives the Quick window's frameSwapped by name: this process does not link Qt Quick, as the
// tray application does not, so the module's loading is part of the first opening.
class SwapProbe : public QObject {
    Q_OBJECT
public:
    std::function<void()> onSwapped;
public Q_SLOTS:
    void swapped() { onSwapped(); }
};

// `open` (which makes the window where needed and shows it) and the time until the window's
// next frame is swapped, in ms; -1 after 10 s.
double timedOpening(const std::function<kivo::AppWindow*()>& open) {
    QElapsedTimer clock;
    std::atomic<qint64> swappedNs{-1};
    QEventLoop loop;
    QMetaObject::Connection connection;
    clock.start();
    if (open() == nullptr) {
        return -1;
    }
    QWindow* quick = settingsWindow();
    if (quick == nullptr) {
        return -1;
    }
    // frameSwapped comes from the render thread; the elapsed timer is safe to read there.
    SwapProbe probe;
    probe.onSwapped = [&] {
        qint64 expected = -1;
        if (swappedNs.compare_exchange_strong(expected, clock.nsecsElapsed())) {
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
    };
    const QMetaObject* meta = quick->metaObject();
    const int signal = meta->indexOfSignal("frameSwapped()");
    if (signal < 0) {
        return -1;
    }
    connection =
        QObject::connect(quick, meta->method(signal), &probe,
                         probe.metaObject()->method(probe.metaObject()->indexOfSlot("swapped()")),
                         Qt::DirectConnection);
    QMetaObject::invokeMethod(quick, "update");
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    const qint64 ns = swappedNs.load();
    return ns < 0 ? -1.0 : static_cast<double>(ns) / 1e6;
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    StderrLog log;
    kivo::QSettingsKeyValueStore store(dir.filePath(QStringLiteral("Kivo.conf")));
    kivo::QtMainQueue mainQueue;
    kivo::SettingsSnapshot snapshot;
    kivo::AppSettings settings(store, mainQueue, snapshot, log);
    kivo::AppEnvironment environment;
    settle(200);
    const long before = residentKb();

    kivo::SettingsUiModule module(
        kivo::SettingsUiModule::pathFor(QStringLiteral(KIVO_BUILD_BINDIR)),
        kivo::SettingsUiModule::thisBuild(), log);
    std::unique_ptr<kivo::AppWindow> window;
    const double first = timedOpening([&] {
        window = module.makeSettingsWindow(settings, environment, {});
        if (window) {
            window->show();
        }
        return window.get();
    });
    if (!window) {
        return 1;
    }
    settle(500);
    const long open = residentKb();
    window->close();
    settle(500);
    const double second = timedOpening([&] {
        window->show();
        return window.get();
    });
    settle(200);
    window->close();
    settle(1000);
    const long closed = residentKb();
    std::printf("%.2f %.2f %ld %ld %ld\n", first, second, before, open, closed);
    return first < 0 || second < 0 ? 1 : 0;
}

#include "probe.moc"
