// Guards what each status-menu action does to the settings, the bridge, the login item and the
// icon, and that the icon and the menu follow the switches whoever changes them.

#include "StatusMenuFixture.h"
#include "app/menu/StatusMenu.h"

#include <optional>

namespace kivo::test {
namespace {

class StatusMenuActions : public StatusMenuFixture {
protected:
    StatusMenuActions() {
        menu.setIconObserver([this](double opacity) { refreshes.push_back(opacity); });
    }
    StatusMenu menu{settings, updater, &loginItems, environment, log, actions};
    std::vector<double> refreshes;
};

using Cmd = StatusMenuCommand;

TEST_F(StatusMenuActions, TogglesAssignTheNegationAndPersistIt) {
    struct Case {
        Cmd command;
        const char* key;
        const bool& (AppSettings::*read)() const;
    };
    const Case cases[] = {
        {Cmd::toggleMaster, "masterEnabled", &AppSettings::masterEnabled},
        {Cmd::toggleHapticsMaster, "hapticsMasterEnabled", &AppSettings::hapticsEnabled},
        {Cmd::toggleHaptics, "hapticsEnabled", &AppSettings::scrollHaptics}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const bool before = (settings.*c.read)();
        menu.perform(c.command);
        EXPECT_EQ((settings.*c.read)(), !before);
        EXPECT_EQ(persisted<bool>(c.key), !before);
        menu.perform(c.command);
        EXPECT_EQ((settings.*c.read)(), before);
        EXPECT_EQ(persisted<bool>(c.key), before);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(StatusMenuActions, MasterTogglesRefreshTheIconScrollHapticsDoesNot) {
    menu.perform(Cmd::toggleHaptics);
    EXPECT_TRUE(refreshes.empty());
    menu.perform(Cmd::toggleMaster);        // sounds off, haptics on: still undimmed
    menu.perform(Cmd::toggleHapticsMaster); // both off: dimmed
    menu.perform(Cmd::toggleHapticsMaster); // haptics back on: undimmed at once
    EXPECT_EQ(refreshes, (std::vector<double>{1.0, 0.45, 1.0}));
}

// The settings window, `kivo ctl mute`, restoring defaults: every source of a master switch
// dims and undims the icon at once, and what the menu shows is reported for the tray to redraw.
TEST_F(StatusMenuActions, SwitchesChangedFromAnySourceShowAtOnce) {
    int changes = 0;
    menu.setChangeObserver([&] { ++changes; });
    settings.masterEnabled(false); // sounds off, haptics on: still undimmed
    settings.hapticsEnabled(false);
    EXPECT_DOUBLE_EQ(menu.iconOpacity(), 0.45);
    settings.restoreDefaults();
    EXPECT_DOUBLE_EQ(menu.iconOpacity(), 1.0);
    EXPECT_EQ(refreshes.front(), 1.0);
    EXPECT_EQ(refreshes.at(1), 0.45);
    EXPECT_EQ(refreshes.back(), 1.0);

    changes = 0;
    settings.scrollHaptics(false);
    settings.voice(Voice::plo);
    settings.volume(0.3);
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(menu.state().scrollHaptics);
    settings.dragVolume(0.2); // not in the menu
    EXPECT_EQ(changes, 3);
}

TEST_F(StatusMenuActions, TheGateVerdictDimsAndUndimsAndTogglesTheWarning) {
    menu.setAccessibilityGranted(false);
    EXPECT_DOUBLE_EQ(menu.iconOpacity(), 0.45);
    EXPECT_EQ(menu.entries().size(), 17U);
    EXPECT_EQ(menu.entries().front().command, Cmd::openAccessibility);
    menu.setAccessibilityGranted(true);
    EXPECT_DOUBLE_EQ(menu.iconOpacity(), 1.0);
    EXPECT_EQ(menu.entries().size(), 15U);
    EXPECT_EQ(refreshes, (std::vector<double>{0.45, 1.0}));
}

TEST_F(StatusMenuActions, SelectingAVoiceAssignsAndPreviewsEvenWhenAlreadySelected) {
    settings.voice(Voice::tok);
    menu.perform(Cmd::selectVoice, "Tok");
    menu.perform(Cmd::selectVoice, "Fel");
    EXPECT_EQ(settings.voice(), Voice::fel);
    EXPECT_EQ(persisted<std::string>("voice"), "Fel");
    EXPECT_EQ(calls, (std::vector<std::string>{"previewVoice Tok", "previewVoice Fel"}));
}

TEST_F(StatusMenuActions, APayloadNamingNoVoiceDoesNothing) {
    settings.voice(Voice::dib);
    store.clearWrites();
    for (const char* payload : {"", "tok", "Tok ", "Deep", "Wubx"}) {
        menu.perform(Cmd::selectVoice, payload);
    }
    EXPECT_EQ(settings.voice(), Voice::dib);
    EXPECT_TRUE(store.writes().empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(StatusMenuActions, EachVoiceItemSelectsItsOwnVoice) {
    const auto entries = menu.entries();
    ASSERT_EQ(entries[3].title, "Voice");
    for (const auto& item : entries[3].children) {
        calls.clear();
        menu.perform(item);
        EXPECT_EQ(raw(settings.voice()), item.payload);
        EXPECT_EQ(calls, (std::vector<std::string>{"previewVoice " + item.payload}));
    }
}

TEST_F(StatusMenuActions, VolumeAssignsWithoutAnySound) {
    menu.perform(Cmd::volumeChanged, {}, 0.35);
    EXPECT_DOUBLE_EQ(settings.volume(), 0.35);
    EXPECT_DOUBLE_EQ(persisted<double>("volume"), 0.35);
    EXPECT_TRUE(calls.empty());
    EXPECT_DOUBLE_EQ(menu.entries()[4].value, 0.35); // the next opening shows it
}

TEST_F(StatusMenuActions, BridgeAndDelegateActionsCallExactlyTheirCallback) {
    struct Case {
        Cmd command;
        std::optional<std::string> call; // empty: the updater, not a recorded callback
    };
    const Case cases[] = {{Cmd::playTestClick, "testClick"},
                          {Cmd::openSettings, "openSettings"},
                          {Cmd::showAbout, "openAbout"},
                          {Cmd::openAccessibility, "openAccessibility"},
                          {Cmd::quit, "quit"},
                          {Cmd::checkForUpdates, std::nullopt}};
    for (const Case& c : cases) {
        calls.clear();
        const int checksBefore = updater.checks;
        menu.perform(c.command);
        if (c.call) {
            EXPECT_EQ(calls, (std::vector<std::string>{*c.call})) << toString(c.command);
            EXPECT_EQ(updater.checks, checksBefore);
        } else {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(updater.checks, checksBefore + 1);
        }
    }
    // A click on the icon itself opens Settings.
    calls.clear();
    menu.activate();
    EXPECT_EQ(calls, std::vector<std::string>{"openSettings"});
}

// No dead entry: whatever the menu shows (the warning, every submenu item, every volume step),
// choosing it does something a user can tell: a callback, an update check, a login-item call
// or a changed setting. A command the dispatch forgot would do none of these.
TEST_F(StatusMenuActions, EveryEntryOfTheMenuReachesAHandler) {
    struct Observed {
        std::vector<std::string> calls;
        int checks;
        std::size_t loginItemChanges;
        bool master, haptics, scrollHaptics;
        Voice voice;
        double volume;
        bool operator==(const Observed&) const = default;
    };
    auto observe = [this] {
        return Observed{calls,
                        updater.checks,
                        loginItems.changes().size(),
                        settings.masterEnabled(),
                        settings.hapticsEnabled(),
                        settings.scrollHaptics(),
                        settings.voice(),
                        settings.volume()};
    };
    menu.setAccessibilityGranted(false); // the warning entry too
    std::vector<StatusMenuEntry> entries = menu.entries();
    int chosen = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const StatusMenuEntry entry = entries[i];
        entries.insert(entries.end(), entry.children.begin(), entry.children.end());
        if (entry.command == Cmd::none) {
            continue;
        }
        SCOPED_TRACE(entry.title + " (" + std::string(toString(entry.command)) + ")");
        settings.volume(0.55); // no step's value, so every step changes it
        const Observed before = observe();
        menu.perform(entry);
        EXPECT_NE(observe(), before);
        ++chosen;
    }
    EXPECT_GT(chosen, 0);
}

TEST_F(StatusMenuActions, AbsentCallbacksMakeTheirActionsDoNothing) {
    AppEnvironment empty;
    StatusMenu bare{settings, updater, &loginItems, empty, log, StatusItemActions{}};
    for (Cmd c : {Cmd::playTestClick, Cmd::openSettings, Cmd::showAbout, Cmd::openAccessibility,
                  Cmd::quit}) {
        bare.perform(c);
    }
    bare.perform(Cmd::selectVoice, "Pil");
    EXPECT_EQ(settings.voice(), Voice::pil); // assigned, with no preview to play
    EXPECT_TRUE(calls.empty());
}

TEST_F(StatusMenuActions, LoginItemReadsTheStatusFreshAndAsksForTheOpposite) {
    using Status = LoginItemService::Status;
    using Call = FakeLoginItemService::Call;
    struct Case {
        Status status;
        Call call;
        const char* line;
    };
    const Case cases[] = {
        {Status::enabled, Call::unregisterItem, "[Purlo] Launch at Login disabled."},
        {Status::notRegistered, Call::registerItem, "[Purlo] Launch at Login enabled."},
        {Status::requiresApproval, Call::registerItem, "[Purlo] Launch at Login enabled."},
        {Status::notFound, Call::registerItem, "[Purlo] Launch at Login enabled."},
    };
    for (const Case& c : cases) {
        FakeLoginItemService service;
        service.setStatus(c.status);
        CapturingLog lines;
        StatusMenu own{settings, updater, &service, environment, lines, actions};
        EXPECT_EQ(own.state().launchAtLoginEnabled, c.status == Status::enabled);
        own.perform(Cmd::toggleLoginItem);
        EXPECT_EQ(service.changes(), (std::vector<Call>{c.call}));
        EXPECT_EQ(lines.lines(), (std::vector<std::string>{c.line}));
    }
}

TEST_F(StatusMenuActions, WithoutALoginItemServiceTheItemIsLeftOutAndInert) {
    StatusMenu none{settings, updater, nullptr, environment, log, actions};
    const auto entries = none.entries();
    EXPECT_EQ(entries.size(), 14U);
    for (const auto& entry : entries) {
        EXPECT_NE(entry.command, Cmd::toggleLoginItem) << entry.title;
    }
    none.perform(Cmd::toggleLoginItem);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(StatusMenuActions, ARefusedLoginItemChangeIsLoggedAndTheCheckmarkStaysTrue) {
    loginItems.refuse("Permission denied");
    menu.perform(Cmd::toggleLoginItem);
    EXPECT_TRUE(log.contains("[Purlo] Launch at Login toggle failed: Permission denied"));
    EXPECT_FALSE(menu.state().launchAtLoginEnabled);
}

} // namespace
} // namespace kivo::test
