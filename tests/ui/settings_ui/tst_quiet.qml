// Guards the Quiet tab: its sections and controls in order, the reasons shown as the watchers
// report them (the tray menu's lines), the call scope offered only while quiet during calls is
// on, the output devices offered as the sound server reports them (a chosen one that is away
// kept and marked), the rules of applications added from the installed ones or the focused
// one, changed and removed, accessibility turned on only after asking, each control writing its
// own key, keyboard navigation, and the German texts. The tests' desktop tells nothing of the
// focus, as GNOME and KDE Plasma on Wayland do: the section says so.
import QtQuick
import QtQuick.Controls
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
    readonly property string noDevices: "The sound server lists no output devices now: Kivo plays on the system default."
    readonly property string passwordText: "Typing sounds and pulses pause while you type into a password field, and while a password prompt (a polkit agent, pinentry, a screen locker) has the focus."
    readonly property string accessibilityText: "GTK applications always tell which field has the focus. Firefox, Chromium-based browsers and Qt applications tell only while accessibility is on for the whole desktop."
    readonly property string unknownText: "Unavailable on this desktop: it does not tell other programs which window has the focus, so the rules below, full screen and the password prompts do nothing here. They work on X11 and on Wayland desktops built on wlroots (such as sway), and are kept for them."
    readonly property string applicationText: "While one of these applications has the focus, Kivo keeps quiet what its rule says, sounds and pulses alike."
    readonly property string gameText: "Games that ask GameMode for its game mode (started with gamemoderun, or set up to use it) make Kivo quiet, sounds and pulses, until the last of them ends. Needs GameMode installed."

    function init() {
        failOnWarning(/./);
        Harness.restoreDefaults();
        verify(Harness.assign("quietApps", [])); // kept by Restore Defaults
        Harness.clearCalls();
        for (const reason of ["screenLocked", "call", "game", "application"])
            Harness.clearQuiet(reason);
        Harness.reportSoundOutage("");
        Harness.reportNoDevices();
        tryCompare(KivoSettings, "outputDeviceNote", noDevices);
        Harness.focusWindow("NoInstalledApplication"); // nothing to offer as the focused one
    }

    // The two sinks of a desk: a plain one (the default) and headphones, and a Bluetooth
    // headset where `withHeadset`; the stream on `current`.
    function reportDesk(current, withHeadset) {
        const devices = [
            { name: "alsa_output.analog", description: "Built-in Audio", form: "unknown" },
            { name: "usb_phones", description: "USB Phones", form: "headphones" }
        ];
        if (withHeadset)
            devices.push({ name: "bluez_output.headset", description: "Headset",
                           form: "headphones", bluetooth: true });
        Harness.reportDevices(devices, "alsa_output.analog", current);
        tryCompare(KivoSettings.outputDeviceOptions, "length", devices.length + 1);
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
            "section:Password fields",
            "toggle:Quiet in password fields",
            "caption:" + passwordText,
            "caption:" + accessibilityText,
            "button:Turn On Accessibility…",
            "section:Applications",
            "caption:" + unknownText,
            "toggle:Quiet while a full-screen window has the focus",
            "caption:" + applicationText,
            "caption:No applications yet.",
            "picker:Application",
            "button:Add",
            "section:Calls",
            "toggle:Quiet during calls",
            "picker:Silence",
            "caption:Key sounds pause; scrolling and clicks still sound",
            "caption:" + callText,
            "section:Games",
            "toggle:Quiet while a game runs",
            "caption:" + gameText,
            "section:Output device",
            "picker:Play on",
            "caption:" + noDevices,
            "picker:Sound",
            "caption:Sounds play on whatever the output device is"
        ]);
        compare(probe.optionTexts(control(tab, "picker:Play on")), ["Follow the system default"]);
        compare(probe.optionTexts(control(tab, "picker:Sound")),
                ["On any output", "Only play on headphones", "Only play on speakers"]);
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

    function test_rules_are_added_changed_and_removed_from_the_installed_and_focused_ones() {
        Harness.installApplication("org.example.Writer.desktop", "Writer", "ExampleWriter");
        Harness.installApplication("org.example.Game.desktop", "Game", "ExampleGame");
        const tab = makeTab();
        const add = control(tab, "button:Add");
        compare(probe.optionTexts(control(tab, "picker:Application")), ["Game", "Writer"]);
        verify(!add.enabled, "nothing chosen yet");
        probe.pick(this, control(tab, "picker:Application"), "Writer");
        verify(add.enabled);
        probe.click(this, add);
        compare(KivoSettings.quietApps, ["org.example.Writer.desktop:everything"]);
        compare(String(Harness.storedText("quietApps")), "org.example.Writer.desktop:everything");
        verify(!probe.find(tab, "caption:No applications yet."));
        compare(probe.optionTexts(control(tab, "picker:Writer")),
                ["Everything", "Typing", "Scrolling", "Mouse and drag", "Gestures"]);
        compare(control(tab, "picker:Writer").control.currentText, "Everything");

        // The application focused last: one click adds it; once added, it is not offered again.
        verify(!probe.find(tab, "button:Add “Game”"), "no window had the focus yet");
        Harness.focusWindow("ExampleGame");
        const addFocused = control(tab, "button:Add “Game”");
        probe.click(this, addFocused);
        compare(KivoSettings.quietApps, ["org.example.Writer.desktop:everything",
                                         "org.example.Game.desktop:everything"]);
        verify(!addFocused.enabled);
        probe.pick(this, control(tab, "picker:Application"), "Game");
        verify(!add.enabled, "an application has one rule");

        // What a rule silences, changed in place; the other rule keeps its own.
        waitForRendering(tab); // the row just added is laid out
        probe.pick(this, control(tab, "picker:Writer"), "Mouse and drag");
        compare(KivoSettings.quietApps, ["org.example.Writer.desktop:mouse",
                                         "org.example.Game.desktop:everything"]);
        const remove = control(tab, "button:Remove"); // the first row's
        compare(remove.Accessible.description, "Remove Writer");
        probe.click(this, remove);
        compare(KivoSettings.quietApps, ["org.example.Game.desktop:everything"]);
        verify(!probe.find(tab, "picker:Writer"));
        // From the bus or `kivo ctl`: the rows follow; a rule of an application no longer
        // installed shows its id.
        verify(Harness.assign("quietApps", ["gone.desktop:typing"]));
        compare(control(tab, "picker:gone").control.currentText, "Typing");
        verify(!Harness.assign("quietApps", ["gone.desktop:loud"]), "no such scope");
        compare(KivoSettings.quietApps, ["gone.desktop:typing"]);
        compare(Harness.calls(), [], "choosing plays nothing");
    }

    // Two installed applications (the same in every test: what is installed stays installed);
    // Mail and Chat are rules of applications not installed, shown by their ids.
    function installGameAndWriter() {
        Harness.installApplication("org.example.Writer.desktop", "Writer", "ExampleWriter");
        Harness.installApplication("org.example.Game.desktop", "Game", "ExampleGame");
    }

    // The rows of the rules in order: each row's picker (its control) and what it shows.
    function ruleRows(tab, names) {
        return names.map((name) => {
            const picker = control(tab, "picker:" + name);
            return { combo: picker.control, shown: picker.control.currentText };
        });
    }

    // Three rules, the keyboard focus on Writer's picker; then a change, made with the keys on
    // that picker or elsewhere (the bus, `kivo ctl`). The focus stays on the same control and
    // every row still there is the same row, showing its rule.
    function test_the_focus_stays_on_a_rule_while_the_rules_change_data() {
        return [
            { tag: "its scope with Down", keys: [Qt.Key_Down],
              after: ["org.example.Game.desktop:everything", "org.example.Writer.desktop:typing",
                      "Mail.desktop:scroll"],
              shown: ["Game:Everything", "Writer:Typing", "Mail:Scrolling"] },
            { tag: "its scope from the opened list", keys: [Qt.Key_Space, Qt.Key_Down,
                                                             Qt.Key_Down, Qt.Key_Return],
              after: ["org.example.Game.desktop:everything", "org.example.Writer.desktop:scroll",
                      "Mail.desktop:scroll"],
              shown: ["Game:Everything", "Writer:Scrolling", "Mail:Scrolling"] },
            { tag: "another rule's scope",
              assign: ["org.example.Game.desktop:gestures", "org.example.Writer.desktop:everything",
                       "Mail.desktop:scroll"],
              shown: ["Game:Gestures", "Writer:Everything", "Mail:Scrolling"] },
            { tag: "a rule added at the end",
              assign: ["org.example.Game.desktop:everything", "org.example.Writer.desktop:everything",
                       "Mail.desktop:scroll", "Chat.desktop:typing"],
              shown: ["Game:Everything", "Writer:Everything", "Mail:Scrolling", "Chat:Typing"] },
            { tag: "the rule before it removed",
              assign: ["org.example.Writer.desktop:everything", "Mail.desktop:scroll"],
              shown: ["Writer:Everything", "Mail:Scrolling"] },
            { tag: "the rules reordered",
              assign: ["Mail.desktop:scroll", "org.example.Game.desktop:everything",
                       "org.example.Writer.desktop:mouse"],
              shown: ["Mail:Scrolling", "Game:Everything", "Writer:Mouse and drag"] }
        ];
    }

    function test_the_focus_stays_on_a_rule_while_the_rules_change(data) {
        installGameAndWriter();
        verify(Harness.assign("quietApps", ["org.example.Game.desktop:everything",
                                            "org.example.Writer.desktop:everything",
                                            "Mail.desktop:scroll"]));
        const tab = makeTab();
        const before = {};
        for (const name of ["Game", "Writer", "Mail"])
            before[name] = control(tab, "picker:" + name).control;
        const focused = before["Writer"];
        focused.forceActiveFocus(Qt.TabFocusReason);
        for (const key of data.keys || [])
            keyClick(key);
        if (data.keys) // the list closed (or its picker gone with the row)
            tryVerify(() => !focused || !focused.popup || !focused.popup.visible);
        if (data.assign)
            verify(Harness.assign("quietApps", data.assign));
        if (data.after)
            compare(KivoSettings.quietApps, data.after);
        verify(focused && focused.activeFocus && testCase.Window.activeFocusItem === focused,
               "the focus is where the user left it, on " + testCase.Window.activeFocusItem);
        const names = data.shown.map((entry) => entry.split(":")[0]);
        const rows = ruleRows(tab, names);
        compare(rows.map((row, i) => names[i] + ":" + row.shown), data.shown);
        for (let i = 0; i < names.length; ++i) {
            if (before[names[i]])
                verify(rows[i].combo === before[names[i]], names[i] + "'s row is kept");
        }
    }

    // Removing a rule with the keyboard leaves the focus in the list: on the Remove button now
    // in its place, on the last one when the last rule went, on the picker when none is left.
    function test_removing_a_rule_with_the_keyboard_keeps_the_focus_in_the_list() {
        installGameAndWriter();
        verify(Harness.assign("quietApps", ["org.example.Game.desktop:everything",
                                            "org.example.Writer.desktop:typing",
                                            "Mail.desktop:scroll"]));
        const tab = makeTab();
        const focusedText = () => {
            const item = testCase.Window.activeFocusItem;
            return item instanceof Button ? item.Accessible.description
                                          : item ? item.Accessible.name : "(none)";
        };
        control(tab, "button:Remove").forceActiveFocus(Qt.TabFocusReason); // Game's
        keyClick(Qt.Key_Space);
        compare(KivoSettings.quietApps, ["org.example.Writer.desktop:typing",
                                         "Mail.desktop:scroll"]);
        compare(focusedText(), "Remove Writer");
        keyClick(Qt.Key_Tab);
        keyClick(Qt.Key_Tab);
        compare(focusedText(), "Remove Mail");
        keyClick(Qt.Key_Return);
        compare(KivoSettings.quietApps, ["org.example.Writer.desktop:typing"]);
        compare(focusedText(), "Remove Writer", "the last rule went: the one before it");
        keyClick(Qt.Key_Space);
        compare(KivoSettings.quietApps, []);
        compare(focusedText(), "Application", "no rule left: the picker that adds one");
    }

    // Nothing chosen: the picker says what to do, whole, even with nothing installed to offer.
    function test_the_application_picker_asks_for_a_choice_until_one_is_made() {
        let tab = makeTab();
        let combo = control(tab, "picker:Application").control;
        compare(combo.displayText, "Choose an application…");
        verify(combo.contentItem.contentWidth <= combo.contentItem.width,
               "not cut: " + combo.contentItem.contentWidth + " in " + combo.contentItem.width);
        verify(Harness.useLocale("de_DE"));
        compare(combo.displayText, "Wähle eine Anwendung…");
        verify(combo.contentItem.contentWidth <= combo.contentItem.width, "not cut in German");
        Harness.useLocale("C");

        installGameAndWriter();
        tab = makeTab();
        combo = control(tab, "picker:Application").control;
        compare(combo.displayText, "Choose an application…");
        probe.pick(this, control(tab, "picker:Application"), "Writer");
        compare(combo.displayText, "Writer");
        probe.click(this, control(tab, "button:Add"));
        compare(combo.displayText, "Choose an application…", "added: the next one is asked for");
    }

    function test_password_and_full_screen_switches_and_accessibility_asked_first() {
        const tab = makeTab();
        probe.click(this, control(tab, "toggle:Quiet while a full-screen window has the focus")
                    .control);
        compare(String(Harness.storedText("quietInFullScreen")), "true");
        const turnOn = control(tab, "button:Turn On Accessibility…");
        probe.click(this, turnOn);
        const dialog = probe.find(Overlay.overlay, "button:Cancel");
        verify(dialog, "the question comes first");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !probe.find(Overlay.overlay, "button:Cancel"));
        verify(!KivoSettings.accessibilityEnabled);
        probe.click(this, control(tab, "toggle:Quiet in password fields").control);
        compare(String(Harness.storedText("quietInPasswordFields")), "false");
    }

    function test_tab_key_visits_every_control_in_order() {
        const tab = makeTab();
        verify(Harness.assign("quietInCalls", true));
        const expected = ["Quiet during calls", "Silence", "Quiet while a game runs", "Play on",
                          "Sound"];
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

    function test_devices_follow_the_server_and_a_chosen_one_away_stays_marked() {
        const tab = makeTab();
        reportDesk("alsa_output.analog", false);
        const picker = control(tab, "picker:Play on");
        compare(probe.optionTexts(picker), ["Follow the system default", "Built-in Audio",
                                            "USB Phones"]);
        verify(!probe.find(tab, "caption:" + noDevices), "the devices are known: nothing to say");
        probe.pick(this, picker, "USB Phones");
        compare(KivoSettings.outputDevice, "usb_phones");
        compare(Harness.storedText("outputDevice"), "usb_phones", "the stable name, not the text");
        // Unplugged: still chosen, shown as away, and the note says where the sound goes.
        Harness.reportDevices([{ name: "alsa_output.analog", description: "Built-in Audio" }],
                              "alsa_output.analog", "alsa_output.analog");
        tryCompare(picker.control, "currentText", "usb_phones (not connected)");
        compare(probe.optionTexts(picker), ["Follow the system default", "Built-in Audio",
                                            "usb_phones (not connected)"]);
        verify(probe.find(tab, "caption:Not connected: Kivo plays on the system default until it is back, and then on it again."));
        compare(KivoSettings.outputDevice, "usb_phones", "the choice outlives the unplugging");
        // Plugged in again: found by its name, under its own text.
        reportDesk("usb_phones", false);
        tryCompare(picker.control, "currentText", "USB Phones");
        probe.pick(this, picker, "Follow the system default");
        compare(Harness.storedText("outputDevice"), "");
    }

    function test_only_on_headphones_writes_its_key_and_says_why_it_is_quiet() {
        const tab = makeTab();
        reportDesk("alsa_output.analog", false);
        const picker = control(tab, "picker:Sound");
        probe.pick(this, picker, "Only play on headphones");
        compare(Harness.storedText("outputOnly"), "headphones");
        verify(probe.find(tab, "caption:Quiet unless the output is headphones or a headset"));
        // The default is no headphones: the reason shows atop the tab, as in the tray menu.
        tryVerify(() => probe.find(tab, "caption:Quiet — not on headphones"));
        reportDesk("usb_phones", false);
        tryVerify(() => probe.find(tab, "caption:" + notQuiet));
        verify(Harness.assign("outputOnly", "speakers"), "from the bus or kivo ctl");
        compare(picker.control.currentText, "Only play on speakers");
        tryVerify(() => probe.find(tab, "caption:Quiet — not on speakers"));
        verify(!Harness.assign("outputOnly", "earbuds"), "a kind no device has is refused");
        compare(KivoSettings.outputOnly, "speakers");
    }

    function test_a_bluetooth_output_gets_its_delay_noted() {
        const tab = makeTab();
        const note = "caption:A Bluetooth device adds a delay of its own to every sound, often 100 to 200 ms, that no setting can remove.";
        reportDesk("bluez_output.headset", true);
        tryVerify(() => probe.find(tab, note));
        reportDesk("usb_phones", true);
        tryVerify(() => !probe.find(tab, note));
    }

    function test_no_sound_server_says_nothing_plays_instead_of_the_default() {
        const tab = makeTab();
        const off = "caption:No sound: the sound server does not answer. Kivo keeps trying and plays again once it is back.";
        // The server went away: no devices, and nothing plays on the default either.
        Harness.reportSoundOutage("pulse: Connection refused");
        tryVerify(() => probe.find(tab, off));
        verify(!probe.find(tab, "caption:" + noDevices));
        // It stays so while a device list arrives before the restart that ends the outage.
        reportDesk("alsa_output.analog", false);
        verify(probe.find(tab, off));
        Harness.reportSoundOutage("");
        tryVerify(() => !probe.find(tab, off));
        verify(Harness.useLocale("de_DE"));
        Harness.reportSoundOutage("pulse: Connection refused");
        tryVerify(() => probe.find(tab, "caption:Kein Ton: Der Soundserver antwortet nicht. Kivo versucht es weiter und spielt wieder, sobald er zurück ist."));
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
        compare(probe.optionTexts(control(tab, "picker:Klang")),
                ["Auf jeder Ausgabe", "Nur auf Kopfhörern spielen", "Nur auf Lautsprechern spielen"]);
    }
}
