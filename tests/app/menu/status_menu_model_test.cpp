// Guards the status menu's item list: order, exact titles (warning sign, ellipses), key
// equivalents, check states, the single checked voice and volume step, and the dimming rule.

#include "app/menu/StatusMenuModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kivo {
namespace {

using Kind = StatusMenuEntryKind;
using Cmd = StatusMenuCommand;

struct Expected {
    Kind kind;
    std::string title;
    char key;
    Cmd command;
    bool checkable;
};

const std::vector<Expected>& fullMenu() {
    static const std::vector<Expected> items = {
        {Kind::action, "\u26A0\uFE0E Mouse and touchpad access not granted", 0,
         Cmd::openAccessibility, false},
        {Kind::separator, "", 0, Cmd::none, false},
        {Kind::action, "Interaction Sounds", 0, Cmd::toggleMaster, true},
        {Kind::action, "Haptic Feedback", 0, Cmd::toggleHapticsMaster, true},
        {Kind::separator, "", 0, Cmd::none, false},
        {Kind::submenu, "Voice", 0, Cmd::none, false},
        {Kind::volume, "Volume", 0, Cmd::none, false},
        {Kind::action, "Scroll Haptics", 0, Cmd::toggleHaptics, true},
        {Kind::separator, "", 0, Cmd::none, false},
        {Kind::action, "Play Test Click", 't', Cmd::playTestClick, false},
        {Kind::separator, "", 0, Cmd::none, false},
        {Kind::action, "Settings\u2026", ',', Cmd::openSettings, false},
        {Kind::action, "Check for Updates\u2026", 0, Cmd::checkForUpdates, false},
        {Kind::action, "Launch at Login", 0, Cmd::toggleLoginItem, true},
        {Kind::separator, "", 0, Cmd::none, false},
        {Kind::action, "About Kivo", 0, Cmd::showAbout, false},
        {Kind::action, "Quit Kivo", 'q', Cmd::quit, false},
    };
    return items;
}

void expectItems(const std::vector<StatusMenuEntry>& menu, std::size_t skip) {
    const auto& expected = fullMenu();
    ASSERT_EQ(menu.size(), expected.size() - skip);
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const Expected& want = expected[i + skip];
        SCOPED_TRACE("item " + std::to_string(i + skip + 1) + " " + want.title);
        EXPECT_EQ(menu[i].kind, want.kind) << toString(menu[i].kind);
        EXPECT_EQ(menu[i].title, want.title);
        EXPECT_EQ(menu[i].keyEquivalent, want.key);
        EXPECT_EQ(menu[i].command, want.command) << toString(menu[i].command);
        EXPECT_EQ(menu[i].checkable, want.checkable);
    }
}

const StatusMenuEntry& byTitle(const std::vector<StatusMenuEntry>& menu, const std::string& t) {
    for (const auto& entry : menu) {
        if (entry.title == t) {
            return entry;
        }
    }
    ADD_FAILURE() << "no entry " << t;
    static const StatusMenuEntry none;
    return none;
}

TEST(StatusMenuModel, NotGrantedHasEveryItemStartingWithTheWarning) {
    StatusMenuState state;
    state.accessibilityGranted = false;
    expectItems(buildStatusMenu(state), 0);
}

TEST(StatusMenuModel, GrantedDropsTheWarningAndItsSeparator) {
    StatusMenuState state;
    state.accessibilityGranted = true;
    expectItems(buildStatusMenu(state), 2);
}

TEST(StatusMenuModel, CheckStatesFollowTheStateOneSwitchAtATime) {
    // Each row turns on exactly one of the four switches; the others must stay unchecked.
    const std::vector<std::string> titles = {"Interaction Sounds", "Haptic Feedback",
                                             "Scroll Haptics", "Launch at Login"};
    for (std::size_t on = 0; on < titles.size(); ++on) {
        StatusMenuState state;
        state.masterEnabled = on == 0;
        state.hapticsEnabled = on == 1;
        state.scrollHaptics = on == 2;
        state.launchAtLoginEnabled = on == 3;
        const auto menu = buildStatusMenu(state);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            EXPECT_EQ(byTitle(menu, titles[i]).checked, i == on) << titles[i] << " row " << on;
        }
        for (const auto& entry : menu) {
            if (!entry.checkable) {
                EXPECT_FALSE(entry.checked) << entry.title;
            }
        }
    }
}

TEST(StatusMenuModel, VoiceSubmenuListsEveryVoiceAndChecksOnlyTheCurrentOne) {
    // The titles a user reads, in the order the menu shows them.
    const std::vector<std::string> names = {"Deep",      "Sharp",      "Smooth",  "Crisp",
                                            "Heavy",     "Mechanical", "Tactile", "Soft",
                                            "Cushioned", "Minimal"};
    for (Voice current : allCases<Voice>()) {
        StatusMenuState state;
        state.voice = current;
        const auto menu = buildStatusMenu(state);
        const auto& voice = byTitle(menu, "Voice");
        ASSERT_EQ(voice.children.size(), allCases<Voice>().size());
        int checked = 0;
        for (std::size_t i = 0; i < voice.children.size(); ++i) {
            const auto& item = voice.children[i];
            const Voice expected = allCases<Voice>()[i];
            EXPECT_EQ(item.title, names[i]);
            EXPECT_EQ(item.payload, rawValue(expected));
            EXPECT_EQ(item.command, Cmd::selectVoice);
            EXPECT_EQ(item.keyEquivalent, 0);
            EXPECT_EQ(item.checked, expected == current) << item.title;
            checked += item.checked ? 1 : 0;
        }
        EXPECT_EQ(checked, 1);
    }
}

TEST(StatusMenuModel, VolumeStepsCheckTheNearestStepOnly) {
    struct Case {
        double volume;
        double checkedValue;
    };
    const Case cases[] = {{0.8, 0.8},  {0.0, 0.0},  {1.0, 1.0}, {0.34, 0.3},
                          {0.36, 0.4}, {-0.2, 0.0}, {1.7, 1.0}, {std::nan(""), 0.0}};
    for (const Case& c : cases) {
        const auto steps = buildVolumeSteps(c.volume);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front().title, "0%");
        EXPECT_EQ(steps.back().title, "100%");
        int checked = 0;
        for (const auto& step : steps) {
            EXPECT_EQ(step.command, Cmd::volumeChanged);
            // Each step is titled with the volume it sets.
            EXPECT_EQ(step.title, std::to_string(std::lround(step.value * 100.0)) + "%");
            if (step.checked) {
                ++checked;
                EXPECT_NEAR(step.value, c.checkedValue, 1e-9) << "volume " << c.volume;
            }
        }
        EXPECT_EQ(checked, 1) << "volume " << c.volume;
    }
}

TEST(StatusMenuModel, VolumeEntryCarriesTheStoredVolume) {
    StatusMenuState state;
    state.volume = 0.27;
    const auto menu = buildStatusMenu(state);
    const auto& volume = byTitle(menu, "Volume");
    EXPECT_DOUBLE_EQ(volume.value, 0.27);
    const auto steps = buildVolumeSteps(0.27);
    ASSERT_EQ(volume.children.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(volume.children[i].title, steps[i].title);
        EXPECT_EQ(volume.children[i].checked, steps[i].checked) << steps[i].title;
    }
}

TEST(StatusMenuModel, IconDimsWithoutAccessibilityWithBothMastersOffOrWhileQuiet) {
    struct Case {
        bool granted, master, haptics, quiet;
        double opacity;
    };
    const Case cases[] = {
        {true, true, true, false, 1.0},    {true, true, false, false, 1.0},
        {true, false, true, false, 1.0},   {true, false, false, false, 0.45},
        {false, true, true, false, 0.45},  {false, true, false, false, 0.45},
        {false, false, true, false, 0.45}, {false, false, false, false, 0.45},
        {true, true, true, true, 0.45},    {true, false, true, true, 0.45},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(statusIconOpacity(c.granted, c.master, c.haptics, c.quiet), c.opacity)
            << c.granted << c.master << c.haptics << c.quiet;
    }
}

TEST(StatusMenuModel, QuietReasonsComeFirstAsDisabledLinesAfterTheWarning) {
    StatusMenuState state;
    state.accessibilityGranted = false;
    state.quietReasons = {"Quiet \u2014 screen locked", "Quiet in Firefox"};
    const auto menu = buildStatusMenu(state);
    ASSERT_EQ(menu.size(), fullMenu().size() + 3);
    EXPECT_EQ(menu[0].command, Cmd::openAccessibility);
    EXPECT_EQ(menu[1].kind, Kind::separator);
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(menu[i].kind, Kind::action);
        EXPECT_EQ(menu[i].title, state.quietReasons[i - 2]);
        EXPECT_FALSE(menu[i].enabled);
        EXPECT_FALSE(menu[i].checkable);
        EXPECT_EQ(menu[i].command, Cmd::none);
    }
    EXPECT_EQ(menu[4].kind, Kind::separator);
    EXPECT_EQ(menu[5].title, "Interaction Sounds");
    for (std::size_t i = 5; i < menu.size(); ++i) {
        EXPECT_TRUE(menu[i].enabled) << menu[i].title;
    }
}

} // namespace
} // namespace kivo
