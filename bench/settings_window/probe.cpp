// Times the settings window's openings as the delegate performs them (makeSettingsWindow, then
// show()) to the first frame the scene graph swaps onto the screen, and reads this process's
// resident memory before, with the window open and after closing it. Run it under a real X
// server (bench/settings-window.sh starts Xvfb); one process per first opening.
//
// Prints: first_open_ms second_open_ms rss_before_kb rss_open_kb rss_closed_kb
#include "core/ports/LogSink.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "settings_ui/SettingsUiWindows.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <string_view>

namespace {

class StderrLog final : public kivo::LogSink {
public:
    void write(std::string_view line) override {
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

QQuickWindow* settingsWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->title() == QLatin1String("Kivo")) {
            return qobject_cast<QQuickWindow*>(window);
        }
    }
    return nullptr;
}

// show() and the time until the window's next frame is swapped, in ms; -1 after 10 s.
double timedOpening(kivo::AppWindow& window) {
    QElapsedTimer clock;
    std::atomic<qint64> swappedNs{-1};
    QEventLoop loop;
    QMetaObject::Connection connection;
    clock.start();
    window.show();
    QQuickWindow* quick = settingsWindow();
    if (quick == nullptr) {
        return -1;
    }
    // frameSwapped comes from the render thread; the elapsed timer is safe to read there.
    connection = QObject::connect(
        quick, &QQuickWindow::frameSwapped, quick,
        [&] {
            qint64 expected = -1;
            if (swappedNs.compare_exchange_strong(expected, clock.nsecsElapsed())) {
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    quick->update();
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

    auto window = kivo::makeSettingsWindow(settings, environment, {}, log);
    const double first = timedOpening(*window);
    settle(500);
    const long open = residentKb();
    window->close();
    settle(500);
    const double second = timedOpening(*window);
    settle(200);
    window->close();
    settle(1000);
    const long closed = residentKb();
    std::printf("%.2f %.2f %ld %ld %ld\n", first, second, before, open, closed);
    return first < 0 || second < 0 ? 1 : 0;
}
