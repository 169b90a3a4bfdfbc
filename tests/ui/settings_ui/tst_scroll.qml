// Guards the Scroll tab: its controls in order, a preview once per real voice change and none
// for the same voice or a change from outside, previews regardless of the on/off switches, and
// the haptics switch writing the scroll-haptics key rather than the master switch's.
import QtQuick
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "ScrollTab"
    when: windowShown
    width: 440
    height: 560
    visible: true

    Component {
        id: tabComponent
        ScrollTab {
            width: 440
            height: 560
        }
    }

    TabProbe {
        id: probe
    }

    function init() {
        failOnWarning(/./);
        Harness.setEnvironmentSlotsPresent(true);
        Harness.restoreDefaults();
        Harness.clearCalls();
    }

    function cleanup() {
        Harness.useLocale("C");
    }

    // A fresh view of the tab for each test, as a newly opened window shows it.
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
            "section:",
            "toggle:Scroll sounds",
            "section:Voice",
            "picker:Voice",
            "caption:Deep woody klonk",
            "button:Preview Voice",
            "section:Volume",
            "slider:Volume",
            "section:",
            "toggle:Scroll haptics"
        ]);
        compare(probe.optionTexts(control(tab, "picker:Voice")), [
            "Deep", "Sharp", "Smooth", "Crisp", "Heavy",
            "Mechanical", "Tactile", "Soft", "Cushioned", "Minimal"
        ]);
    }

    function test_tab_key_visits_every_control_in_order() {
        const tab = makeTab();
        const expected = ["Scroll sounds", "Voice", "Preview Voice", "Volume", "Scroll haptics"];
        control(tab, "toggle:Scroll sounds").control.forceActiveFocus(Qt.TabFocusReason);
        const seen = [];
        for (let i = 0; i < expected.length; ++i) {
            seen.push(testCase.Window.activeFocusItem.Accessible.name);
            keyClick(Qt.Key_Tab);
        }
        compare(seen, expected);
    }

    function test_choosing_another_voice_previews_it_once() {
        const tab = makeTab();
        probe.pick(this, control(tab, "picker:Voice"), "Crisp");
        compare(Harness.calls(), [{ slot: "previewVoice", voice: "Dib" }]);
        compare(KivoSettings.voice, "Dib");
        compare(Harness.storedText("voice"), "Dib");
        verify(probe.find(tab, "caption:Small crisp dib"), "the caption follows the voice");
    }

    function test_choosing_the_selected_voice_plays_nothing() {
        const tab = makeTab();
        probe.pick(this, control(tab, "picker:Voice"), "Deep");
        compare(Harness.calls(), []);
        compare(KivoSettings.voice, "Wub");
    }

    function test_a_change_from_outside_shows_without_a_preview() {
        const tab = makeTab();
        verify(Harness.assign("voice", "Tok"));
        compare(control(tab, "picker:Voice").control.displayText, "Mechanical");
        verify(probe.find(tab, "caption:Toothy mechanical tock"));
        compare(Harness.calls(), []);
    }

    function test_preview_plays_the_selected_voice_with_sounds_off() {
        const tab = makeTab();
        verify(Harness.assign("voice", "Pil"));
        verify(Harness.assign("scrollEnabled", false));
        verify(Harness.assign("masterEnabled", false));
        probe.click(this, control(tab, "button:Preview Voice"));
        compare(Harness.calls(), [{ slot: "previewVoice", voice: "Pil" }]);
    }

    function test_without_a_preview_slot_nothing_plays() {
        const tab = makeTab();
        Harness.setEnvironmentSlotsPresent(false);
        probe.click(this, control(tab, "button:Preview Voice"));
        probe.pick(this, control(tab, "picker:Voice"), "Heavy");
        compare(Harness.calls(), []);
        compare(KivoSettings.voice, "Plo");
    }

    function test_haptics_switch_writes_the_scroll_haptics_key() {
        const tab = makeTab();
        const toggle = control(tab, "toggle:Scroll haptics").control;
        probe.click(this, toggle);
        compare(KivoSettings.scrollHaptics, false);
        compare(String(Harness.storedText("hapticsEnabled")), "false");
        // The master haptics switch lives under its own key and stays on.
        compare(KivoSettings.hapticsEnabled, true);
        compare(String(Harness.storedText("hapticsMasterEnabled")), "true");
        probe.click(this, toggle);
        compare(String(Harness.storedText("hapticsEnabled")), "true");
    }

    function test_sound_switch_writes_its_key() {
        const tab = makeTab();
        probe.click(this, control(tab, "toggle:Scroll sounds").control);
        compare(KivoSettings.scrollEnabled, false);
        compare(String(Harness.storedText("scrollEnabled")), "false");
    }

    function test_volume_slider_sets_the_scroll_volume_and_plays_nothing() {
        const tab = makeTab();
        const slider = control(tab, "slider:Volume").control;
        probe.click(this, slider, slider.width / 4, slider.height / 2);
        verify(Math.abs(KivoSettings.volume - 0.25) < 0.1, "volume " + KivoSettings.volume);
        compare(Number(Harness.storedText("volume")), KivoSettings.volume);
        compare(Harness.calls(), []);
        // The other volumes keep their values.
        compare(KivoSettings.typingVolume, 0.6);
        compare(KivoSettings.hapticTickVolume, 0.35);
    }

    function test_no_control_is_disabled_by_the_switches() {
        const tab = makeTab();
        verify(Harness.assign("scrollEnabled", false));
        verify(Harness.assign("hapticsEnabled", false));
        verify(Harness.assign("masterEnabled", false));
        for (const entry of ["picker:Voice", "button:Preview Voice", "slider:Volume",
                             "toggle:Scroll haptics", "toggle:Scroll sounds"]) {
            const item = control(tab, entry);
            verify(item.enabled && (item.control ? item.control.enabled : true), entry);
        }
    }

    function test_german_translation_covers_every_fixed_text() {
        const tab = makeTab();
        const english = probe.describe(tab);
        verify(Harness.useLocale("de_DE"));
        const german = probe.describe(tab);
        compare(probe.untranslated(english, german, []), []);
        compare(german[1], "toggle:Scroll-Klänge");
        compare(german[5], "button:Klang anhören");
        // The option names too (the setting keeps its raw value).
        compare(probe.optionTexts(control(tab, "picker:Klang"))[0], "Tief");
    }
}
