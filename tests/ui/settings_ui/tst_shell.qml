// Guards the settings window's shell: one window however often it is opened, kept where it
// was left, fixed in size; the six tabs in order with their icons; keyboard navigation between
// tabs and controls; closing by keyboard; the binding's 25 properties and option lists; and
// changes made outside the window reaching its controls at once.
import QtQuick
import QtQuick.Controls
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "SettingsShell"
    when: windowShown
    width: 440
    height: 560
    visible: true

    Component {
        id: viewComponent
        SettingsView {
            width: 440
            height: 560
            focus: true
        }
    }

    SignalSpy {
        id: closeSpy
        signalName: "closeRequested"
    }

    function init() {
        failOnWarning(/./);
        Harness.restoreDefaults();
        Harness.clearCalls();
    }

    function makeView() {
        // Opening the product's window takes the focus; the keys go to this one.
        testCase.Window.window.requestActivate();
        tryVerify(() => testCase.Window.window.active);
        const view = createTemporaryObject(viewComponent, testCase);
        verify(view);
        view.forceActiveFocus();
        waitForRendering(view);
        return view;
    }

    function test_opening_twice_gives_one_window_kept_where_it_was_left() {
        compare(Harness.windowCount("Kivo Settings"), 0);
        Harness.openSettingsWindow();
        // The second opening raises the shown window, which the offscreen platform cannot do.
        ignoreWarning("This plugin does not support raise()");
        Harness.openSettingsWindow();
        compare(Harness.windowCount("Kivo Settings"), 1);
        verify(Harness.settingsWindowVisible());
        Harness.moveWindow("Kivo Settings", 123, 77);
        Harness.closeSettingsWindow();
        verify(!Harness.settingsWindowVisible());
        compare(Harness.windowCount("Kivo Settings"), 1, "closing only hides");
        Harness.openSettingsWindow();
        verify(Harness.settingsWindowVisible());
        compare(Harness.windowCount("Kivo Settings"), 1);
        const facts = Harness.windowFacts("Kivo Settings");
        compare(facts.x, 123);
        compare(facts.y, 77);
        Harness.closeSettingsWindow();
    }

    function test_window_is_fixed_size_minimisable_not_maximisable() {
        Harness.openSettingsWindow();
        const facts = Harness.windowFacts("Kivo Settings");
        compare(facts.title, "Kivo Settings");
        compare([facts.width, facts.height], [440, 560]);
        compare([facts.minimumWidth, facts.maximumWidth], [440, 440]);
        compare([facts.minimumHeight, facts.maximumHeight], [560, 560]);
        compare(facts.minimizable, true);
        compare(facts.maximizable, false);
        Harness.closeSettingsWindow();
    }

    function test_haptic_switches_say_when_no_haptic_touchpad_is_found() {
        const view = makeView();
        const switches = [[0, "hapticsEnabled"], [1, "scrollHaptics"], [2, "typingHaptics"],
                          [3, "mouseHaptics"], [3, "dragHaptics"], [4, "gestureHaptics"]];
        const shown = (present) => {
            Harness.setMachine(present, true);
            return switches.map(([tab, name]) => {
                view.currentIndex = tab;
                return findChild(view, name + "NoTouchpad").visible;
            });
        };
        compare(shown(true), switches.map(() => false), "a haptic touchpad: nothing said");
        compare(shown(false), switches.map(() => true));
        for (const [tab, name] of switches) {
            view.currentIndex = tab;
            compare(findChild(view, name + "NoTouchpad").text,
                    "No touchpad with a haptic actuator was found on this computer, so there is "
                    + "nothing to feel. The switch takes effect once one is connected.");
            // Said beside the switch, which still works: it is a caption, not a disabled control.
            verify(findChild(view, name).control.enabled, name);
        }
        const general = findChild(view, "generalTab");
        view.currentIndex = 0;
        mouseClick(findChild(general, "hapticsEnabled").control);
        compare(KivoSettings.hapticsEnabled, false);
        Harness.setMachine(true, true);
        verify(!findChild(view, "hapticsEnabledNoTouchpad").visible, "plugged in: gone");
    }

    function test_six_tabs_in_order_with_icons() {
        const view = makeView();
        const titles = ["General", "Scroll", "Typing", "Mouse & Drag", "Gestures", "Quiet"];
        compare(view.count, 6);
        const names = ["generalTab", "scrollTab", "typingTab", "mouseTab", "gestureTab",
                       "quietTab"];
        for (let i = 0; i < titles.length; ++i) {
            const tab = findChild(view, "tab" + i);
            // The label shows the title as written: "&" is no mnemonic marker here.
            compare(tab.text.replace("&&", "&"), titles[i]);
            compare(tab.Accessible.name, titles[i]);
            // A theme icon where the desktop has one, the bundled symbol otherwise.
            verify(tab.icon.name !== "" || String(tab.icon.source).endsWith(".svg"), titles[i]);
            verify(findChild(view, names[i]), names[i]);
        }
        compare(view.currentIndex, 0, "starts on General");
    }

    function test_ctrl_tab_moves_between_tabs() {
        const view = makeView();
        keyClick(Qt.Key_Tab, Qt.ControlModifier);
        compare(view.currentIndex, 1);
        keyClick(Qt.Key_Backtab, Qt.ControlModifier | Qt.ShiftModifier);
        compare(view.currentIndex, 0);
        keyClick(Qt.Key_Backtab, Qt.ControlModifier | Qt.ShiftModifier);
        compare(view.currentIndex, 5, "wraps to the last tab");
        keyClick(Qt.Key_Tab, Qt.ControlModifier);
        compare(view.currentIndex, 0, "wraps to the first tab");
    }

    function test_ctrl_w_and_escape_ask_to_close_data() {
        return [
            { tag: "Ctrl+W", key: Qt.Key_W, modifiers: Qt.ControlModifier },
            { tag: "Escape", key: Qt.Key_Escape, modifiers: Qt.NoModifier }
        ];
    }

    function test_ctrl_w_and_escape_ask_to_close(data) {
        const view = makeView();
        closeSpy.target = view;
        closeSpy.clear();
        keyClick(data.key, data.modifiers);
        compare(closeSpy.count, 1);
    }

    function test_tab_key_reaches_every_general_control_with_visible_focus() {
        const view = makeView();
        const general = findChild(view, "generalTab");
        const wanted = ["masterEnabled", "hapticsEnabled", "hapticPattern", "hapticTickSound",
                        "hapticTickVolume", "previewTick", "checkForUpdates", "restoreDefaults"];
        const controls = wanted.map(name => {
            const row = findChild(general, name);
            return row.control !== undefined ? row.control : row;
        });
        let reached = [];
        for (let i = 0; i < 20 && reached.length < controls.length; ++i) {
            keyClick(Qt.Key_Tab);
            const focused = testCase.Window.window.activeFocusItem;
            const index = controls.indexOf(focused);
            if (index >= 0 && reached.indexOf(wanted[index]) < 0) {
                reached.push(wanted[index]);
                verify(focused.visualFocus, wanted[index] + " shows its focus");
            }
        }
        compare(reached, wanted, "Tab visits every control in reading order");
    }

    function test_binding_exposes_every_setting_with_its_default() {
        const names = Harness.settingNames();
        verify(names.indexOf("typingPack") >= 0 && names.indexOf("spatialSound") >= 0);
        for (const name of names)
            compare(KivoSettings[name], Harness.registeredDefault(name), name);
        compare(KivoSettings.volume, 0.8);
        compare(KivoSettings.hapticPattern, 0);
        compare(KivoSettings.typingHaptics, false);
    }

    function test_option_lists_in_declaration_order_data() {
        return [
            { tag: "voice", list: "voiceOptions", count: 10, first: ["Wub", "Deep", "Deep woody klonk"],
              last: ["Mut", "Minimal", "Muted gentle tick"] },
            { tag: "tick", list: "hapticTickSoundOptions", count: 10,
              first: ["Metallic Tick", "Metallic Tick", "Bright struck metal"],
              last: ["Soft Mechanical", "Soft Mechanical", "Warm mechanism — crisp, but never harsh"] },
            { tag: "typing", list: "typingProfileOptions", count: 2,
              first: ["Modern Mechanical", "Modern Mechanical", "Crisp, clean mechanical"],
              last: ["Minimal Mechanical", "Minimal Mechanical", "Subtle, refined mechanical"] },
            { tag: "mouse", list: "mouseThemeOptions", count: 8,
              first: ["Standard Mouse Click", "Standard Mouse Click", "Neutral, balanced click"],
              last: ["Modern UI Click", "Modern UI Click", "Clean UI click"] },
            { tag: "gesture", list: "gestureThemeOptions", count: 8,
              first: ["Soft Swipe", "Soft Swipe", "Gentle low swoosh"],
              last: ["Premium", "Premium", "Rich, layered swoosh"] },
            { tag: "pattern", list: "hapticPatternOptions", count: 3, first: [0, "Generic", ""],
              last: [2, "Level Change", ""] },
            { tag: "call", list: "callQuietScopeOptions", count: 2,
              first: ["typing", "Typing only", "Key sounds pause; scrolling and clicks still sound"],
              last: ["everything", "Everything", "Every sound and haptic pulse pauses"] }
        ];
    }

    function test_option_lists_in_declaration_order(data) {
        const list = KivoSettings[data.list];
        compare(list.length, data.count);
        const entry = e => [e.value, e.text, e.subtitle];
        compare(entry(list[0]), data.first);
        compare(entry(list[list.length - 1]), data.last);
    }

    function test_option_sample_names() {
        compare(KivoSettings.hapticTickSoundOptions[5].sampleName, "__tick_soft_bass");
        compare(KivoSettings.typingProfileOptions[1].previewSample, "key_minimal_1");
        const crisp = KivoSettings.mouseThemeOptions[5];
        compare([crisp.value, crisp.previewSample, crisp.doubleClickSample, crisp.rightClickSample],
                ["Crisp Click", "mclick_crisp_1", "mdouble_crisp", "mright_crisp"]);
        const macos = KivoSettings.gestureThemeOptions[6];
        compare([macos.leftSample, macos.rightSample, macos.upSample, macos.downSample],
                ["gesture_macos_left", "gesture_macos_right", "gesture_macos_up",
                 "gesture_macos_down"]);
        let seen = {};
        for (let i = 0; i < 64; ++i)
            seen[KivoSettings.mouseClickSample("Crisp Click")] = true;
        compare(Object.keys(seen).sort(), ["mclick_crisp_1", "mclick_crisp_2"]);
        compare(KivoSettings.mouseClickSample("crisp click"), "");
    }

    function test_a_change_from_cpp_reaches_the_open_window_at_once() {
        const view = makeView();
        const general = findChild(view, "generalTab");
        const master = findChild(general, "masterEnabled").control;
        const pattern = findChild(general, "hapticPattern").control;
        Harness.assign("masterEnabled", false);
        compare(master.checked, false);
        Harness.assign("hapticPattern", 2);
        compare(pattern.currentText, "Level Change");
        // The user flips it, then the tray menu flips it back: the switch follows.
        mouseClick(master);
        compare(KivoSettings.masterEnabled, true);
        Harness.assign("masterEnabled", false);
        compare(master.checked, false);
    }

    function test_a_value_that_names_no_case_is_refused() {
        const view = makeView();
        const general = findChild(view, "generalTab");
        KivoSettings.hapticTickSound = "metallic tick";
        compare(KivoSettings.hapticTickSound, "Metallic Tick");
        KivoSettings.hapticPattern = 7;
        compare(KivoSettings.hapticPattern, 0);
        compare(findChild(general, "hapticPattern").control.currentText, "Generic");
        const lines = Harness.logLines();
        verify(lines.some(l => l.indexOf("\"metallic tick\" is no value of \"hapticTickSound\"") >= 0),
               lines.join("\n"));
        compare(String(Harness.storedText("hapticPattern")), "0", "the stored value is kept");
    }

    function test_unknown_category_or_voice_is_logged_and_plays_nothing() {
        KivoSettings.previewSample("__tick_soft", "haptic", 0.5);
        KivoSettings.previewVoice("wub");
        compare(Harness.calls().length, 0);
        KivoSettings.previewVoice("Tok");
        KivoSettings.previewSample("Tok", "scroll", 0.25);
        compare(Harness.calls().map(c => c.slot), ["previewVoice", "previewSample"]);
        compare(Harness.calls()[0].voice, "Tok");
        const lines = Harness.logLines().join("\n");
        verify(lines.indexOf("no sound category \"haptic\"") >= 0, lines);
        verify(lines.indexOf("no voice \"wub\"") >= 0, lines);
    }

    function test_input_monitoring_hook() {
        KivoSettings.openInputMonitoringSettings();
        compare(Harness.calls().map(c => c.slot), ["openInputMonitoringSettings"]);
    }

    function test_german_translation_replaces_the_texts() {
        const view = makeView();
        const general = findChild(view, "generalTab");
        verify(Harness.useLocale("de_DE"));
        compare(findChild(view, "tab0").text, "Allgemein");
        compare(findChild(view, "tab3").Accessible.name, "Maus & Ziehen");
        compare(findChild(general, "masterEnabled").title, "Interaktionsklänge");
        compare(findChild(general, "versionCaption").text, "Kivo v" + KivoSettings.versionText);
        // The option names and their captions too; the values stay the raw values.
        compare(findChild(general, "hapticTickSound").control.currentText, "Metallischer Tick");
        compare(findChild(general, "hapticTickSubtitle").text, "Hell angeschlagenes Metall");
        compare(KivoSettings.hapticPatternOptions[0].text, "Allgemein");
        compare(KivoSettings.voiceOptions[0].value, "Wub");
        compare(KivoSettings.voiceOptions[0].text, "Tief");
        verify(!Harness.useLocale("C"), "no catalogue for the C locale");
        compare(findChild(view, "tab0").text, "General");
        compare(findChild(general, "hapticTickSound").control.currentText, "Metallic Tick");
    }

    function test_a_change_that_cannot_be_saved_shows_a_notice_until_a_save_succeeds() {
        const view = makeView();
        const notice = findChild(view, "saveNotice");
        verify(notice);
        verify(!notice.visible, "nothing to say while the settings are saved");
        const before = KivoSettings.scrollEnabled;
        Harness.blockSettingsFile(true);
        KivoSettings.scrollEnabled = !before;
        verify(notice.visible);
        compare(KivoSettings.scrollEnabled, !before, "the change holds all the same");
        compare(findChild(notice, "saveNoticeTitle").text, "Your settings could not be saved");
        verify(findChild(notice, "saveNoticeDetail").text.indexOf("cannot be written") >= 0,
               findChild(notice, "saveNoticeDetail").text);
        Harness.blockSettingsFile(false);
        KivoSettings.typingRepeat = KivoSettings.typingRepeat; // any later change saves it all
        verify(!notice.visible);
        compare(String(Harness.storedText("scrollEnabled")), String(!before));
        KivoSettings.scrollEnabled = before;
    }

    function test_no_tray_notice_only_when_asked_and_once() {
        Harness.setTrayNoticeVisible(false);
        const view = makeView();
        const notice = findChild(view, "trayNotice");
        verify(notice);
        verify(!notice.visible, "a desktop with a tray gets no notice");
        const tabsTop = findChild(view, "tabStack").y;

        Harness.setTrayNoticeVisible(true);
        verify(notice.visible);
        compare(findChild(notice, "trayNoticeTitle").text, "This desktop shows no tray");
        compare(findChild(notice, "trayNoticeText").text,
                "Kivo keeps running without its tray icon. On GNOME, install and turn on the "
                + "AppIndicator and KStatusNotifierItem Support extension; on other desktops, "
                + "add a system tray or status notifier applet to the panel: the icon shows "
                + "there as soon as it is up. Until then, start Kivo again to open this window; "
                + "Quit Kivo here or \"kivo ctl quit\" ends it.");
        // It pushes the tabs down rather than covering them.
        tryVerify(() => findChild(view, "tabStack").y >= tabsTop + notice.height);

        verify(Harness.useLocale("de_DE"));
        compare(findChild(notice, "trayNoticeTitle").text,
                "Diese Arbeitsumgebung zeigt keinen Infobereich");
        compare(findChild(notice, "trayNoticeDismiss").text, "Ausblenden");
        compare(findChild(notice, "trayNoticeQuit").text, "Kivo beenden");
        verify(!Harness.useLocale("C"));

        // Without a tray there is no menu to quit from: the notice quits.
        Harness.clearCalls();
        mouseClick(findChild(notice, "trayNoticeQuit"));
        compare(Harness.calls(), [{"slot": "quit"}]);

        mouseClick(findChild(notice, "trayNoticeDismiss"));
        verify(!notice.visible);
        verify(!KivoSettings.trayNoticeVisible, "dismissed for the rest of the run");
        tryCompare(findChild(view, "tabStack"), "y", tabsTop);
    }

    function test_a_tray_that_comes_up_later_ends_the_no_tray_notice() {
        const view = makeView();
        const notice = findChild(view, "trayNotice");
        Harness.setTrayNoticeVisible(true);
        verify(notice.visible);
        Harness.announceTrayHost(); // the panel started after Kivo: the icon shows there now
        verify(!notice.visible);
        verify(!KivoSettings.trayNoticeVisible);
    }

    function test_said_once_the_no_tray_notice_ends_with_its_window() {
        Harness.openSettingsWindow();
        Harness.setProductTrayNoticeVisible(true);
        tryVerify(() => Harness.productTrayNoticeShown());
        // Closed by the user: hidden, and the notice is not shown again.
        Harness.closeSettingsWindowByUser();
        verify(!Harness.settingsWindowVisible(), "closing only hides");
        Harness.openSettingsWindow();
        const shownAgain = Harness.productTrayNoticeShown();
        Harness.closeSettingsWindow();
        verify(!shownAgain, "said once: gone after the window was closed");
    }

    function test_escape_closes_an_open_popup_not_the_window() {
        const view = makeView();
        closeSpy.target = view;
        closeSpy.clear();
        const general = findChild(view, "generalTab");
        const picker = findChild(general, "hapticPattern").control;
        picker.forceActiveFocus();
        keyClick(Qt.Key_Space);
        tryVerify(() => picker.popup.opened);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !picker.popup.visible);
        compare(closeSpy.count, 0, "Escape closed the list only");

        const restore = findChild(general, "restoreDefaults");
        general.reveal(restore);
        mouseClick(restore);
        const dialog = findChild(general, "restoreDialog");
        tryVerify(() => dialog.opened);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !dialog.visible);
        compare(closeSpy.count, 0, "Escape dismissed the confirmation only");
        keyClick(Qt.Key_Escape);
        compare(closeSpy.count, 1, "then Escape asks the window to close");
    }
}
