// Guards where the settings and About windows open: as large as they ask to be where that
// fits, shorter (their content scrolls) where the work area is not tall enough, and with the
// window manager's frame inside the work area, below the desktop's panels. The fixed
// 440 × 560 window used to open centred on the whole screen: under a top panel on 1024 × 600,
// and taller than a 1080p screen at 2×.

#include "WorkArea.h"
#include "XvfbServer.h"
#include "core/ports/LogSink.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "settings_ui/QmlWindow.h"
#include "settings_ui/SettingsUiWindows.h"
#include "settings_ui/WindowPlacement.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <functional>
#include <memory>
#include <ostream>

// Rectangles read as such in a failure message.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
QT_END_NAMESPACE

namespace kivo::test {

extern XvfbServer* server; // main.cpp

namespace {

struct PlacementCase {
    const char* name;
    QSize wanted;
    QMargins frame;
    QRect workArea;
    std::optional<QPoint> current;
    QRect expected; // without the frame
};

class PlaceInWorkArea : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceInWorkArea, GivesTheGeometry) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(placeInWorkArea(c.wanted, c.frame, c.workArea, c.current), c.expected);
}

const QMargins kFrame(2, 24, 2, 2); // a title bar and thin borders

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceInWorkArea,
    ::testing::Values(
        // Centred with its frame in a work area below a 28-pixel panel.
        PlacementCase{"fits_centred",
                      {440, 560},
                      kFrame,
                      {0, 28, 1920, 1052},
                      std::nullopt,
                      {740, 285, 440, 560}},
        // 1024 × 600 with that panel: 572 tall, less than 560 and a frame: shorter, frame at
        // the panel's edge.
        PlacementCase{"shorter_below_a_panel",
                      {440, 560},
                      kFrame,
                      {0, 28, 1024, 572},
                      std::nullopt,
                      {292, 52, 440, 546}},
        // 1920 × 1080 at 2×: 960 × 526 logical pixels below the panel.
        PlacementCase{"shorter_at_twice_the_scale",
                      {440, 560},
                      kFrame,
                      {0, 14, 960, 526},
                      std::nullopt,
                      {260, 38, 440, 500}},
        // Where it was left, moved back only as far as needed to be inside.
        PlacementCase{"kept_but_moved_inside",
                      {380, 470},
                      kFrame,
                      {0, 28, 1024, 740},
                      QPoint(900, 10),
                      {642, 52, 380, 470}},
        PlacementCase{"kept_where_it_fits",
                      {380, 470},
                      kFrame,
                      {0, 28, 1024, 740},
                      QPoint(100, 100),
                      {100, 100, 380, 470}},
        // Narrower than the window and its frame: as wide as the area allows.
        PlacementCase{
            "narrower", {440, 560}, kFrame, {0, 0, 400, 900}, std::nullopt, {2, 181, 396, 560}},
        // Nothing left: never smaller than one pixel, pinned to the top-left corner.
        PlacementCase{"no_room", {440, 560}, kFrame, {10, 10, 2, 2}, std::nullopt, {12, 34, 1, 1}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

class Lines final : public LogSink {
public:
    void writeLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

bool waitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class Placement : public ::testing::Test {
protected:
    Placement()
        : store(QString::fromStdString((dir.path() / "Kivo.conf").string())),
          settings(store, mainQueue, snapshot, log), desktop(server->display()) {}

    // The window made by `make`, shown, framed by the window manager and settled in the work
    // area (or the last geometry it took within 10 s).
    QQuickWindow* open(std::unique_ptr<AppWindow> made) {
        windows.push_back(std::move(made));
        windows.back()->show();
        auto* qml = dynamic_cast<QmlWindow*>(windows.back().get());
        QQuickWindow* window = qml != nullptr ? qml->window() : nullptr;
        if (window != nullptr) {
            waitUntil([&] {
                return window->isExposed() && !window->frameMargins().isNull() &&
                       workArea().contains(window->frameGeometry());
            });
        }
        return window;
    }

    static QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The panel in place and Qt told of the work area it leaves.
    void addPanel(int height) {
        ASSERT_EQ(desktop.error(), "");
        ASSERT_TRUE(desktop.addTopPanel(height))
            << "work area " << desktop.announced().x << "," << desktop.announced().y << " "
            << desktop.announced().width << "x" << desktop.announced().height;
        ASSERT_TRUE(waitUntil([&] { return workArea().y() == height; }))
            << "Qt's work area y " << workArea().y();
    }

    TempDir dir;
    Lines log;
    QSettingsKeyValueStore store;
    QtMainQueue mainQueue;
    SettingsSnapshot snapshot;
    AppSettings settings;
    AppEnvironment environment;
    WorkArea desktop;
    std::vector<std::unique_ptr<AppWindow>> windows;
};

TEST_F(Placement, CentredInTheWorkAreaWithItsFrameWhereItFits) {
    addPanel(28); // 1024 × 768: 740 tall below the panel, room for 560 and a title bar
    QQuickWindow* window = open(makeSettingsWindow(settings, environment, {}, log));
    ASSERT_NE(window, nullptr);
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(workArea().contains(frame)) << "frame " << frame.y() << "+" << frame.height();
    EXPECT_EQ(window->size(), QSize(440, 560));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_LE(std::abs(frame.center().y() - workArea().center().y()), 1);
    EXPECT_LE(std::abs(frame.center().x() - workArea().center().x()), 1);
}

TEST_F(Placement, ShorterAndScrollingBelowAPanelThatLeavesTooLittleRoom) {
    addPanel(300); // 468 tall below it: neither window fits with its frame
    for (auto* make : {&makeSettingsWindow, &makeAboutWindow}) {
        QQuickWindow* window = open((*make)(settings, environment, {}, log));
        ASSERT_NE(window, nullptr);
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(workArea().contains(frame))
            << window->title().toStdString() << ": frame " << frame.x() << "," << frame.y() << " "
            << frame.width() << "x" << frame.height() << " in " << workArea().y() << "+"
            << workArea().height();
        EXPECT_EQ(frame.height(), workArea().height()) << window->title().toStdString();
        EXPECT_EQ(window->minimumSize(), window->size()) << "fixed at the smaller size";
        EXPECT_EQ(window->maximumSize(), window->size());
    }
    // What no longer fits scrolls: the General tab, and About's content.
    auto* settingsWindow = dynamic_cast<QmlWindow*>(windows[0].get())->window();
    auto* general = settingsWindow->findChild<QQuickItem*>(QStringLiteral("generalTab"));
    ASSERT_NE(general, nullptr);
    EXPECT_GT(general->property("contentHeight").toReal(), general->height());
    EXPECT_LT(settingsWindow->height(), 560);
    auto* aboutWindow = dynamic_cast<QmlWindow*>(windows[1].get())->window();
    EXPECT_LT(aboutWindow->height(), 470);
    auto* aboutContent = aboutWindow->findChild<QQuickItem*>(QStringLiteral("aboutScroller"));
    ASSERT_NE(aboutContent, nullptr);
    EXPECT_GT(aboutContent->property("contentHeight").toReal(), aboutContent->height());
}

} // namespace
} // namespace kivo::test
