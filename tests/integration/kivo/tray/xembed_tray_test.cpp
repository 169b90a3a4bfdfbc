// Guards the status item on desktops without a StatusNotifierItem host: with no tray at all it
// reports itself unhosted (the delegate then opens Settings), a tray that comes up later docks
// the icon and is reported once, and in an XEmbed tray it docks, pops up the menu Qt draws
// itself with the volume slider in it, and steps the volume when the wheel turns over the icon.
// The item runs in this process, on xcb under a private Xvfb.

#include "PrivateDesktop.h"
#include "StatusMenuFixture.h"
#include "StatusNotifierWatcher.h"
#include "XEmbedTray.h"
#include "app/menu/StatusItemController.h"
#include "app/menu/TrayHostWatcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QMenu>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QWidgetAction>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

PrivateDesktop* gDesktop = nullptr;

class XEmbedTrayTest : public StatusMenuFixture {
protected:
    std::unique_ptr<StatusItemController> make() {
        return std::make_unique<StatusItemController>(settings, updater, &loginItems, environment,
                                                      log, actions,
                                                      QStringLiteral(KIVO_RESOURCE_DIR "/icons"));
    }
    QWidgetAction* volumeRow(StatusItemController& item) {
        for (QAction* action : item.menu()->actions()) {
            if (action->text() == QLatin1String("Volume")) {
                return qobject_cast<QWidgetAction*>(action);
            }
        }
        return nullptr;
    }
};

TEST_F(XEmbedTrayTest, WithNoTrayAtAllTheItemIsNotHosted) {
    auto item = make();
    EXPECT_FALSE(item->isHosted());
    EXPECT_FALSE(item->menuIsExported());
}

// A panel started after Kivo (or its tray added later): the icon, made at once on X11, docks
// when the tray appears, and the item reports the host once, so the windows stop saying that
// the desktop shows no tray.
TEST_F(XEmbedTrayTest, ATrayThatComesUpLaterDocksTheIconAndIsReportedOnce) {
    TrayHostWatcher hosts(QDBusConnection::sessionBus()); // no StatusNotifierWatcher here
    int appeared = 0;
    actions.hostAppeared = [&] { ++appeared; };
    StatusItemController item(settings, updater, &loginItems, environment, log, actions,
                              QStringLiteral(KIVO_RESOURCE_DIR "/icons"), &hosts);
    EXPECT_FALSE(item.isHosted());
    ASSERT_NE(item.trayIcon(), nullptr);

    XEmbedTray tray(gDesktop->display());
    ASSERT_TRUE(tray.running());
    EXPECT_TRUE(waitUntil([&] { return item.isHosted(); }, 10s));
    EXPECT_EQ(appeared, 1);
    EXPECT_TRUE(waitUntil([&] { return tray.dockedIcon() != 0; }, 10s));
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[Purlo] A tray appeared (an XEmbed system tray): Kivo's icon shows "
                         "there now."),
              1);
}

TEST_F(XEmbedTrayTest, InAnXEmbedTrayTheMenuHoldsTheSliderAndTheWheelStepsTheVolume) {
    XEmbedTray tray(gDesktop->display());
    ASSERT_TRUE(tray.running());
    auto item = make();
    EXPECT_TRUE(item->isHosted());
    EXPECT_FALSE(item->menuIsExported());
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcon() != 0; }, 10s));
    // Docked and shown by Qt once reparented.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->winId() == tray.dockedIcon()) {
                    return true;
                }
            }
            return false;
        },
        10s));

    settings.volume(0.5);
    tray.clickOverIcon(4); // one notch up
    EXPECT_TRUE(waitUntil([&] { return std::abs(settings.volume() - 0.6) < 1e-9; }, 5s))
        << settings.volume();
    tray.clickOverIcon(5);
    tray.clickOverIcon(5);
    EXPECT_TRUE(waitUntil([&] { return std::abs(settings.volume() - 0.4) < 1e-9; }, 5s))
        << settings.volume();

    tray.clickOverIcon(3); // the context menu, drawn by Qt
    ASSERT_TRUE(waitUntil([&] { return item->menu()->isVisible(); }, 5s));
    QWidgetAction* row = volumeRow(*item);
    ASSERT_NE(row, nullptr);
    auto* slider = row->defaultWidget()->findChild<QSlider*>(QStringLiteral("volumeSlider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(waitUntil([&] { return slider->isVisible(); }, 5s));
    EXPECT_EQ(row->defaultWidget()->size(), QSize(220, 46));
    EXPECT_DOUBLE_EQ(static_cast<double>(slider->value()) / slider->maximum(), 0.4);
    EXPECT_EQ(item->menu()->actions().size(), 15);
    item->menu()->hide();
    EXPECT_TRUE(calls.empty()); // nothing sounded
}

} // namespace
} // namespace kivo::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS(); // listing needs no desktop
    }
    // The desktop first: the application connects to its display and bus when it is created.
    kivo::test::PrivateDesktop desktop(false);
    if (!desktop.error().empty()) {
        std::fprintf(stderr, "%s\n%s", desktop.error().c_str(), desktop.logs().c_str());
        return 1;
    }
    for (const auto& [name, value] : desktop.sessionEnvironment()) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    kivo::test::gDesktop = &desktop;
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
