// Guards the windows' background on a real X server (a private Xvfb): see-through only where
// the compositor blurs what is behind it. Without a compositing manager, and with one that
// does not blur, the window is opaque (24-bit, the window colour: on sway, without blur, the
// settings window could be read through About); where KWin's blur effect is announced it gets
// an alpha channel (32-bit), asks for blur behind it, and its background lets 22 % through.

#include "FakeCompositor.h"
#include "XvfbServer.h"
#include "core/ports/LogSink.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "settings_ui/QmlWindow.h"
#include "settings_ui/SettingsUiWindows.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdlib>
#include <memory>

namespace kivo::test {

extern XvfbServer* server; // main.cpp

namespace {

class Lines final : public LogSink {
public:
    void writeLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

class Backdrop : public ::testing::Test {
protected:
    Backdrop()
        : store(QString::fromStdString((dir.path() / "Kivo.conf").string())),
          settings(store, mainQueue, snapshot, log), compositor(server->display()) {}

    // A new settings window, shown, with its native window mapped.
    QQuickWindow* openWindow() {
        windows.push_back(makeSettingsWindow(settings, environment, {}, log));
        windows.back()->show();
        auto* qml = dynamic_cast<QmlWindow*>(windows.back().get());
        QQuickWindow* window = qml != nullptr ? qml->window() : nullptr;
        QElapsedTimer waited;
        waited.start();
        while (window != nullptr && !window->isExposed() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return window;
    }

    TempDir dir;
    Lines log;
    QSettingsKeyValueStore store;
    QtMainQueue mainQueue;
    SettingsSnapshot snapshot;
    AppSettings settings;
    AppEnvironment environment;
    FakeCompositor compositor;
    std::vector<std::unique_ptr<AppWindow>> windows;
};

// The window's background colour's alpha at a pixel no control covers, once drawn.
int backgroundAlpha(const FakeCompositor& compositor, QQuickWindow& window) {
    int alpha = 0;
    QElapsedTimer waited;
    waited.start();
    while (alpha == 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        alpha = compositor.alphaAt(window.winId(), 3, 300);
    }
    return alpha;
}

TEST_F(Backdrop, OpaqueWithoutACompositor) {
    ASSERT_TRUE(compositor.connected());
    QQuickWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->property("translucent").toBool());
    EXPECT_EQ(compositor.depth(window->winId()), 24);
    EXPECT_FALSE(compositor.asksForBlur(window->winId()));
}

TEST_F(Backdrop, OpaqueWhereTheCompositorDoesNotBlur) {
    compositor.claimSelection();
    QQuickWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->property("translucent").toBool()) << "no blur effect announced";
    EXPECT_EQ(compositor.depth(window->winId()), 24);
    EXPECT_FALSE(compositor.asksForBlur(window->winId()));
    compositor.releaseSelection();
}

TEST_F(Backdrop, TranslucentAndBlurredBehindWhereKWinOffersIt) {
    compositor.claimSelection();
    compositor.announceBlur();
    QQuickWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->property("translucent").toBool());
    EXPECT_EQ(compositor.depth(window->winId()), 32);
    EXPECT_TRUE(compositor.asksForBlur(window->winId()));
    EXPECT_NEAR(backgroundAlpha(compositor, *window), 0.78 * 255, 2);
    compositor.releaseSelection();
}

} // namespace
} // namespace kivo::test
