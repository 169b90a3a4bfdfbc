// Guards the tray's QMenu as Qt builds it from the item list (titles, separators, Ctrl
// shortcuts, check marks, the voice submenu as radio items, the slider row), its updates in
// place and its rebuild only for a new layout, the actions wired to the right commands, a click
// on the icon, and the icon drawn at 45 % opacity when dimmed, whoever switched feedback off.

#include "StatusMenuFixture.h"
#include "app/menu/StatusItemController.h"
#include "app/menu/StatusMenuModel.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QWheelEvent>
#include <QWidgetAction>
#include <map>
#include <memory>

namespace kivo::test {
namespace {

class StatusItemControllerTest : public StatusMenuFixture {
protected:
    std::unique_ptr<StatusItemController> make() {
        return std::make_unique<StatusItemController>(settings, updater, &loginItems, environment,
                                                      log, actions,
                                                      QStringLiteral(KIVO_RESOURCE_DIR "/icons"));
    }

    // Opens the menu as the tray does: aboutToShow, which refills it.
    static void open(StatusItemController& item) { Q_EMIT item.menu()->aboutToShow(); }

    static QAction* find(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }

    // The largest alpha over the icon's 32 px image, 0…255.
    static int peakAlpha(const QIcon& icon) {
        const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        int peak = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                peak = std::max(peak, qAlpha(image.pixel(x, y)));
            }
        }
        return peak;
    }
};

// The Qt menu shows the menu model as it is, entry for entry: titles, separators, and the key
// equivalents as Ctrl shortcuts; with access granted the warning and its separator go.
TEST_F(StatusItemControllerTest, MenuHoldsTheItemsInOrderWithCtrlShortcuts) {
    const std::map<char, QKeySequence> kCtrlShortcuts = {
        {'t', QKeySequence(Qt::CTRL | Qt::Key_T)},
        {',', QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {'q', QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    auto item = make();
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "granted" : "not granted");
        item->setAccessibilityGranted(granted);
        open(*item);
        StatusMenuState state;
        state.accessibilityGranted = granted;
        const auto model = buildStatusMenu(state);
        const QList<QAction*> shown = item->menu()->actions();
        ASSERT_EQ(static_cast<std::size_t>(shown.size()), model.size());
        for (std::size_t i = 0; i < model.size(); ++i) {
            const QAction& action = *shown[static_cast<int>(i)];
            SCOPED_TRACE(model[i].title);
            EXPECT_EQ(action.isSeparator(), model[i].kind == StatusMenuEntryKind::separator);
            if (!action.isSeparator()) {
                EXPECT_EQ(action.text(), QString::fromStdString(model[i].title));
            }
            if (model[i].keyEquivalent == 0) {
                EXPECT_TRUE(action.shortcut().isEmpty());
            } else {
                const auto ctrl = kCtrlShortcuts.find(model[i].keyEquivalent);
                ASSERT_NE(ctrl, kCtrlShortcuts.end()) << "key '" << model[i].keyEquivalent << "'";
                EXPECT_EQ(action.shortcut(), ctrl->second);
            }
        }
        EXPECT_EQ(shown.front()->text().startsWith(QStringLiteral("\u26A0")), !granted);
    }
    EXPECT_EQ(item->trayIcon()->toolTip(), QStringLiteral("Kivo"));
}

TEST_F(StatusItemControllerTest, EachOpeningShowsTheSettingsOfThatMoment) {
    auto item = make();
    settings.masterEnabled(false);
    settings.scrollHaptics(false);
    settings.voice(Voice::plo);
    loginItems.setStatus(LoginItemService::Status::enabled);
    open(*item);
    EXPECT_FALSE(find(item->menu(), QStringLiteral("Interaction Sounds"))->isChecked());
    EXPECT_TRUE(find(item->menu(), QStringLiteral("Haptic Feedback"))->isChecked());
    EXPECT_FALSE(find(item->menu(), QStringLiteral("Scroll Haptics"))->isChecked());
    EXPECT_TRUE(find(item->menu(), QStringLiteral("Launch at Login"))->isChecked());

    QMenu* voices = find(item->menu(), QStringLiteral("Voice"))->menu();
    ASSERT_NE(voices, nullptr);
    ASSERT_EQ(voices->actions().size(), 10);
    int checked = 0;
    for (QAction* voice : voices->actions()) {
        checked += voice->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(find(voices, QStringLiteral("Heavy"))->isChecked());

    loginItems.setStatus(LoginItemService::Status::requiresApproval);
    settings.voice(Voice::mut);
    open(*item);
    EXPECT_FALSE(find(item->menu(), QStringLiteral("Launch at Login"))->isChecked());
    voices = find(item->menu(), QStringLiteral("Voice"))->menu();
    EXPECT_TRUE(find(voices, QStringLiteral("Minimal"))->isChecked());
    EXPECT_FALSE(find(voices, QStringLiteral("Heavy"))->isChecked());
}

// A panel reads the menu before it opens it: the layout is right beforehand, and an opening
// that finds it right changes nothing (no new items, no new ids). A setting changed elsewhere
// moves a check mark in place; only the access warning coming or going builds anew, at once.
TEST_F(StatusItemControllerTest, MenuIsUpdatedInPlaceAndBuiltAnewOnlyForANewLayout) {
    auto item = make();
    const int builds = item->menuBuilds();
    QAction* sounds = find(item->menu(), QStringLiteral("Interaction Sounds"));
    QMenu* voices = find(item->menu(), QStringLiteral("Voice"))->menu();
    open(*item);
    EXPECT_EQ(item->menuBuilds(), builds);

    settings.masterEnabled(false); // as `kivo ctl` or the settings window would
    settings.voice(Voice::plo);
    EXPECT_EQ(item->menuBuilds(), builds);
    EXPECT_EQ(find(item->menu(), QStringLiteral("Interaction Sounds")), sounds);
    EXPECT_FALSE(sounds->isChecked());
    EXPECT_TRUE(find(voices, QStringLiteral("Heavy"))->isChecked());
    EXPECT_FALSE(find(voices, QStringLiteral("Deep"))->isChecked());

    item->setAccessibilityGranted(false); // the gate reports: the warning row, before opening
    EXPECT_EQ(item->menuBuilds(), builds + 1);
    EXPECT_TRUE(item->menu()->actions().front()->text().startsWith(QStringLiteral("\u26A0")));
    open(*item);
    EXPECT_EQ(item->menuBuilds(), builds + 1);
}

// The voices and the volume steps are exclusive choices: one radio group each, one checked.
TEST_F(StatusItemControllerTest, ExclusiveChoicesAreRadioGroups) {
    auto item = make();
    QMenu* voices = find(item->menu(), QStringLiteral("Voice"))->menu();
    ASSERT_NE(voices, nullptr);
    QActionGroup* group = voices->actions().front()->actionGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExclusive());
    EXPECT_EQ(group->actions().size(), 10);
    find(voices, QStringLiteral("Heavy"))->trigger();
    EXPECT_EQ(group->checkedAction()->text(), QStringLiteral("Heavy"));
    EXPECT_EQ(settings.voice(), Voice::plo);
    // The top-level switches stay check boxes of their own.
    EXPECT_EQ(find(item->menu(), QStringLiteral("Interaction Sounds"))->actionGroup(), nullptr);
}

TEST_F(StatusItemControllerTest, AClickOnTheIconOpensSettings) {
    auto item = make();
    Q_EMIT item->trayIcon()->activated(QSystemTrayIcon::Context); // the menu's business
    Q_EMIT item->trayIcon()->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_TRUE(calls.empty());
    Q_EMIT item->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(calls, std::vector<std::string>{"openSettings"});
}

TEST_F(StatusItemControllerTest, TriggeringItemsRunsTheirCommands) {
    auto item = make();
    open(*item);
    find(item->menu(), QStringLiteral("Interaction Sounds"))->trigger();
    EXPECT_FALSE(settings.masterEnabled());
    QMenu* voices = find(item->menu(), QStringLiteral("Voice"))->menu();
    find(voices, QStringLiteral("Deep"))->trigger();
    find(item->menu(), QStringLiteral("Play Test Click"))->trigger();
    find(item->menu(), QStringLiteral("Quit Kivo"))->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"previewVoice Wub", "testClick", "quit"}));
    find(item->menu(), QStringLiteral("Launch at Login"))->trigger();
    EXPECT_EQ(loginItems.current(), LoginItemService::Status::enabled);
}

TEST_F(StatusItemControllerTest, AMenuQtDrawsHoldsTheVolumeSliderAtTheStoredValue) {
    settings.volume(0.25);
    auto item = make();
    ASSERT_FALSE(item->menuIsExported()); // the offscreen platform exports nothing over D-Bus
    open(*item);
    auto* row = qobject_cast<QWidgetAction*>(find(item->menu(), QStringLiteral("Volume")));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->defaultWidget()->size(), QSize(220, 46));
    auto* label = row->defaultWidget()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Volume"));
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 12.0);
    // (14, 24, 100, 16) from the row's lower left is (14, 6) from its top left.
    EXPECT_EQ(label->geometry(), QRect(14, 6, 100, 16));
    auto* slider = row->defaultWidget()->findChild<QSlider*>(QStringLiteral("volumeSlider"));
    ASSERT_NE(slider, nullptr);
    // (14, 6, 192, 18) from the row's lower left is (14, 22) from its top left.
    EXPECT_EQ(slider->geometry(), QRect(14, 22, 192, 18));
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(slider->value()) / slider->maximum(), 0.25);
    slider->setValue(slider->maximum() * 3 / 4);
    EXPECT_DOUBLE_EQ(settings.volume(), 0.75);
    EXPECT_TRUE(calls.empty()); // no sound
}

TEST_F(StatusItemControllerTest, WheelOverTheIconStepsTheVolumeSilentlyWithin0To1) {
    // XEmbed trays hand wheel events over the icon to the QSystemTrayIcon.
    auto item = make();
    auto turn = [&](int angle) {
        QWheelEvent wheel(QPointF(8, 8), QPointF(8, 8), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(item->trayIcon(), &wheel);
    };
    settings.volume(0.5);
    turn(120);
    EXPECT_NEAR(settings.volume(), 0.6, 1e-9);
    turn(-240);
    EXPECT_NEAR(settings.volume(), 0.4, 1e-9);
    turn(60); // half a notch (a touchpad or smooth wheel): no step yet...
    EXPECT_NEAR(settings.volume(), 0.4, 1e-9);
    turn(60); // ...until the halves make a notch
    EXPECT_NEAR(settings.volume(), 0.5, 1e-9);
    turn(120 * 9);
    EXPECT_DOUBLE_EQ(settings.volume(), 1.0);
    turn(-120 * 20);
    EXPECT_DOUBLE_EQ(settings.volume(), 0.0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(StatusItemControllerTest, TheIconIsDrawnAtFortyFivePercentWhenDimmed) {
    auto item = make();
    const int full = peakAlpha(item->trayIcon()->icon());
    ASSERT_GT(full, 200);
    item->setAccessibilityGranted(false);
    const int dimmed = peakAlpha(item->trayIcon()->icon());
    EXPECT_NEAR(static_cast<double>(dimmed) / full, 0.45, 0.01);
    item->setAccessibilityGranted(true);
    EXPECT_EQ(peakAlpha(item->trayIcon()->icon()), full);

    // Both masters off through the menu: dimmed at once; switching one on undims at once.
    open(*item);
    find(item->menu(), QStringLiteral("Interaction Sounds"))->trigger();
    find(item->menu(), QStringLiteral("Haptic Feedback"))->trigger();
    EXPECT_EQ(peakAlpha(item->trayIcon()->icon()), dimmed);
    EXPECT_DOUBLE_EQ(item->model().iconOpacity(), 0.45);
    open(*item);
    find(item->menu(), QStringLiteral("Haptic Feedback"))->trigger();
    EXPECT_EQ(peakAlpha(item->trayIcon()->icon()), full);

    // Muted and unmuted elsewhere (`kivo ctl mute`, the settings window): the same, at once.
    settings.hapticsEnabled(false);
    EXPECT_EQ(peakAlpha(item->trayIcon()->icon()), dimmed);
    settings.masterEnabled(true);
    EXPECT_EQ(peakAlpha(item->trayIcon()->icon()), full);
}

// The reasons show without an opening (a panel reads the layout it is told changed), greyed
// out, and dim the icon until the last one ends.
TEST_F(StatusItemControllerTest, QuietReasonsShowAtOnceAndDimTheIcon) {
    auto item = make();
    const int full = peakAlpha(item->trayIcon()->icon());
    const QString locked = QStringLiteral("Quiet \u2014 screen locked");
    quiet.report(QuietReason::screenLocked, QuietScope::everything());
    quiet.report(QuietReason::application, QuietScope::of({QuietTarget::typing}), "Firefox");
    const QList<QAction*> shown = item->menu()->actions();
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown[0]->text(), locked);
    EXPECT_EQ(shown[1]->text(), QStringLiteral("Quiet in Firefox"));
    EXPECT_FALSE(shown[0]->isEnabled());
    EXPECT_FALSE(shown[1]->isEnabled());
    EXPECT_TRUE(shown[2]->isSeparator());
    EXPECT_EQ(shown[3]->text(), QStringLiteral("Interaction Sounds"));
    EXPECT_NEAR(static_cast<double>(peakAlpha(item->trayIcon()->icon())) / full, 0.45, 0.01);
    shown[0]->trigger(); // a line does nothing
    EXPECT_TRUE(calls.empty());

    quiet.clear(QuietReason::screenLocked);
    EXPECT_EQ(item->menu()->actions()[0]->text(), QStringLiteral("Quiet in Firefox"));
    EXPECT_DOUBLE_EQ(item->model().iconOpacity(), 0.45);
    quiet.clear(QuietReason::application);
    EXPECT_EQ(item->menu()->actions()[0]->text(), QStringLiteral("Interaction Sounds"));
    EXPECT_EQ(peakAlpha(item->trayIcon()->icon()), full);
}

// The outage is reported from the player's main-queue call, with no menu open: its line comes
// first, above any quiet reason, and goes with the outage; the icon dims while either holds.
TEST_F(StatusItemControllerTest, NoSoundLineLeadsTheMenuUntilSoundIsBack) {
    const QString noSound = QStringLiteral("No sound \u2014 the sound server does not answer");
    const QString locked = QStringLiteral("Quiet \u2014 screen locked");
    const QString sounds = QStringLiteral("Interaction Sounds");
    struct Case {
        const char* name;
        bool outage;
        bool quiet;
        std::vector<QString> top; // the menu's first texts, "" a separator
    };
    const Case cases[] = {
        {"outage only", true, false, {noSound, QString(), sounds}},
        {"outage and a quiet reason", true, true, {noSound, locked, QString(), sounds}},
        {"neither", false, false, {sounds}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = make();
        const int full = peakAlpha(item->trayIcon()->icon());
        if (c.quiet) {
            quiet.report(QuietReason::screenLocked, QuietScope::everything());
        }
        reportOutage(c.outage ? std::optional<std::string>("pulse: Connection refused")
                              : std::nullopt);
        const QList<QAction*> shown = item->menu()->actions();
        ASSERT_GT(static_cast<std::size_t>(shown.size()), c.top.size());
        for (std::size_t i = 0; i < c.top.size(); ++i) {
            const QAction& action = *shown[static_cast<int>(i)];
            EXPECT_EQ(action.text(), c.top[i]) << i;
            EXPECT_EQ(action.isSeparator(), c.top[i].isEmpty()) << i;
            if (!action.isSeparator()) {
                EXPECT_EQ(action.isEnabled(), c.top[i] == sounds) << i;
            }
        }
        const bool dimmed = c.outage || c.quiet;
        EXPECT_DOUBLE_EQ(item->model().iconOpacity(), dimmed ? 0.45 : 1.0);
        if (dimmed) {
            EXPECT_NEAR(static_cast<double>(peakAlpha(item->trayIcon()->icon())) / full, 0.45,
                        0.01);
        }
        shown[0]->trigger(); // a line does nothing
        EXPECT_TRUE(calls.empty());

        // Sound is back: the line goes at once; a quiet reason stays and keeps the icon dim.
        reportOutage(std::nullopt);
        const QList<QAction*> after = item->menu()->actions();
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(after[0]->text(), c.quiet ? locked : sounds);
        EXPECT_EQ(find(item->menu(), noSound), nullptr);
        EXPECT_DOUBLE_EQ(item->model().iconOpacity(), c.quiet ? 0.45 : 1.0);
        quiet.clear(QuietReason::screenLocked);
        EXPECT_EQ(peakAlpha(item->trayIcon()->icon()), full);
    }
}

TEST(StatusIconArtwork, SymbolicArtworkServesGnomeLikeDesktopsOnly) {
    const QByteArray saved = qgetenv("XDG_CURRENT_DESKTOP");
    struct Case {
        const char* desktops;
        bool symbolic;
    };
    const Case cases[] = {{"GNOME", true},
                          {"ubuntu:GNOME", true},
                          {"Unity", true},
                          {"Pantheon", true},
                          {"KDE", false},
                          {"XFCE", false},
                          {"X-Cinnamon", false},
                          {"", false},
                          {"GNOME-Flashback:GNOME", true},
                          {"NotGNOME", false}};
    for (const Case& c : cases) {
        qputenv("XDG_CURRENT_DESKTOP", c.desktops);
        EXPECT_EQ(desktopPrefersSymbolicIcons(), c.symbolic) << c.desktops;
    }
    qputenv("XDG_CURRENT_DESKTOP", saved);
}

TEST(StatusIconArtwork, SymbolicArtworkIsTheFlatGreyGlyph) {
    // The symbolic file is one flat colour (#bebebe); the full-colour one is a dark glyph with a
    // light halo. Every opaque pixel tells them apart.
    const QString dir = QStringLiteral(KIVO_RESOURCE_DIR "/icons");
    const QImage flat = drawStatusIcon(dir, 1.0, true).pixmap(32, 32).toImage();
    const QImage full = drawStatusIcon(dir, 1.0, false).pixmap(32, 32).toImage();
    int flatGrey = 0;
    int fullDark = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor a = flat.pixelColor(x, y);
            const QColor b = full.pixelColor(x, y);
            if (a.alpha() == 255 && std::abs(a.red() - 0xbe) <= 2 && a.red() == a.blue()) {
                ++flatGrey;
            }
            if (b.alpha() == 255 && b.lightness() < 100) {
                ++fullDark;
            }
        }
    }
    EXPECT_GT(flatGrey, 20);
    EXPECT_GT(fullDark, 20);
}

TEST_F(StatusItemControllerTest, MissingArtworkGivesNoIconAndNoCrash) {
    EXPECT_TRUE(drawStatusIcon(QStringLiteral("/nonexistent"), 1.0, false).isNull());
    EXPECT_FALSE(drawStatusIcon(QStringLiteral(KIVO_RESOURCE_DIR "/icons"), 1.0, true).isNull());
}

} // namespace
} // namespace kivo::test
