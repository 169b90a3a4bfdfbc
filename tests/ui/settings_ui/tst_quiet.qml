// Guards the Quiet tab: its sections and controls in order, the reasons shown as the watchers
// report them (the tray menu's lines), the call scope offered only while quiet during calls is
// on, each control writing its own key, keyboard navigation, and the German texts.
import QtQuick
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "QuietTab"
    when: windowShown
    width: 440
    height: 560
    visible: true

    Component {
        id: tabComponent
        QuietTab {
            width: 440
            height: 560
        }
    }

    TabProbe {
        id: probe
    }

    readonly property string notQuiet: "Kivo is not quiet: every sound plays as set."
    readonly property string lockText: "Kivo is always quiet while the screen is locked or another user's session is in front: no sound and no haptic pulse, so the rhythm of a password is never heard."
    readonly property string callText: "A call is any application recording from a microphone or another input device. Recordings of what the computer plays do not count."
    readonly property string gameText: "Games that ask GameMode for its game mode (started with gamemoderun, or set up to use it) make Kivo quiet, sounds and pulses, until the last of them ends. Needs GameMode installed."

    function init() {
        failOnWarning(/./);
        Harness.restoreDefaults();
        Harness.clearCalls();
        for (const reason of ["screenLocked", "call", "game", "application"])
            Harness.clearQuiet(reason);
    }

    function cleanup() {
        Harness.useLocale("C");
    }

    function makeTab() {
        const tab = createTemporaryObject(tabComponent, testCase);
        verify(tab);
        waitForRendering(tab);
        return tab;
    }

    function control(tab, entry) {
        const item = probe.find(tab, entry);
        verify(item, entry);
        return item;
    }

    function test_sections_and_controls_in_order() {
        const tab = makeTab();
        compare(probe.describe(tab), [
            "section:Now",
            "caption:" + notQuiet,
            "section:Lock screen",
            "caption:" + lockText,
            "section:Calls",
            "toggle:Quiet during calls",
            "picker:Silence",
            "caption:Key sounds pause; scrolling and clicks still sound",
            "caption:" + callText,
            "section:Games",
            "toggle:Quiet while a game runs",
            "caption:" + gameText
        ]);
        compare(probe.optionTexts(control(tab, "picker:Silence")), ["Typing only", "Everything"]);
    }

    function test_now_shows_the_reasons_as_they_come_and_go() {
        const tab = makeTab();
        Harness.reportQuiet("game", "");
        Harness.reportQuiet("screenLocked", "");
        Harness.reportQuiet("application", "Firefox");
        const shown = () => probe.describe(tab).slice(0, 4);
        // In the reasons' own order, whatever the order they came in.
        compare(shown(), ["section:Now", "caption:Quiet — screen locked",
                          "caption:Quiet — game running", "caption:Quiet in Firefox"]);
        Harness.clearQuiet("screenLocked");
        Harness.clearQuiet("application");
        compare(probe.describe(tab).slice(0, 3),
                ["section:Now", "caption:Quiet — game running", "section:Lock screen"]);
        Harness.clearQuiet("game");
        compare(probe.describe(tab).slice(0, 2), ["section:Now", "caption:" + notQuiet]);
    }

    function test_the_scope_is_offered_only_while_calls_make_kivo_quiet() {
        const tab = makeTab();
        const picker = control(tab, "picker:Silence");
        verify(!picker.control.enabled, "off by default: nothing to choose");
        probe.click(this, control(tab, "toggle:Quiet during calls").control);
        compare(KivoSettings.quietInCalls, true);
        compare(String(Harness.storedText("quietInCalls")), "true");
        verify(picker.control.enabled);
        probe.pick(this, picker, "Everything");
        compare(KivoSettings.quietInCallsScope, "everything");
        compare(Harness.storedText("quietInCallsScope"), "everything");
        verify(probe.find(tab, "caption:Every sound and haptic pulse pauses"));
        compare(Harness.calls(), [], "choosing plays nothing");
    }

    function test_switches_write_their_own_keys_and_follow_changes_elsewhere() {
        const tab = makeTab();
        probe.click(this, control(tab, "toggle:Quiet while a game runs").control);
        compare(String(Harness.storedText("quietInGames")), "true");
        compare(String(Harness.storedText("quietInCalls")), "false", "untouched");
        // From the bus or `kivo ctl`: the controls follow at once.
        verify(Harness.assign("quietInCalls", true));
        verify(Harness.assign("quietInCallsScope", "everything"));
        compare(control(tab, "toggle:Quiet during calls").control.checked, true);
        compare(control(tab, "picker:Silence").control.currentText, "Everything");
        verify(!Harness.assign("quietInCallsScope", "loud"), "a scope no call has is refused");
        compare(KivoSettings.quietInCallsScope, "everything");
    }

    function test_tab_key_visits_every_control_in_order() {
        const tab = makeTab();
        verify(Harness.assign("quietInCalls", true));
        const expected = ["Quiet during calls", "Silence", "Quiet while a game runs"];
        control(tab, "toggle:Quiet during calls").control.forceActiveFocus(Qt.TabFocusReason);
        const seen = [];
        for (let i = 0; i < expected.length; ++i) {
            seen.push(testCase.Window.activeFocusItem.Accessible.name);
            keyClick(Qt.Key_Tab);
        }
        compare(seen, expected);
        // The switch flips with the space bar, as every switch of the window does.
        control(tab, "toggle:Quiet while a game runs").control.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        compare(KivoSettings.quietInGames, true);
    }

    function test_german_translation_covers_every_fixed_text() {
        Harness.reportQuiet("call", "");
        Harness.reportQuiet("application", "Firefox");
        const tab = makeTab();
        const english = probe.describe(tab);
        verify(Harness.useLocale("de_DE"));
        const german = probe.describe(tab);
        compare(probe.untranslated(english, german, []), []);
        compare(german[0], "section:Jetzt");
        compare(german[1], "caption:Still — Anruf läuft");
        compare(german[2], "caption:Still in Firefox");
        compare(probe.optionTexts(control(tab, "picker:Stummschalten")),
                ["Nur Tippen", "Alles"]);
    }
}
