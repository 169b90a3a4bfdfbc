// Guards the Gestures tab: its controls in order, the theme preview (its right swoosh) once
// per real change with the caption following, one preview button per direction playing that
// direction's swoosh of the selected theme, and previews with the switches off.
import QtQuick
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "GestureTab"
    when: windowShown
    width: 440
    height: 560
    visible: true

    Component {
        id: tabComponent
        GestureTab {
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
            "toggle:Touchpad gesture sounds",
            "section:Theme",
            "picker:Theme",
            "caption:Gentle low swoosh",
            "section:Volume",
            "slider:Volume",
            "section:Preview",
            "button:\u2190 Left",
            "button:Right \u2192",
            "button:\u2191 Up",
            "button:\u2193 Down",
            "section:",
            "toggle:Gesture haptics",
            "section:",
            "caption:Fires on three-finger swipe-between-pages gestures. Kivo reads the touchpad directly, so it also sees the three-finger swipes your desktop uses, such as switching workspaces or opening the overview."
        ]);
        compare(probe.optionTexts(control(tab, "picker:Theme")), [
            "Soft Swipe", "Smooth Air Swipe", "Modern UI", "Glass Swipe", "Minimal",
            "Futuristic", "Refined", "Premium"
        ]);
    }

    function test_tab_key_visits_every_control_in_order() {
        const tab = makeTab();
        const expected = ["Touchpad gesture sounds", "Theme", "Volume", "\u2190 Left",
                          "Right \u2192", "\u2191 Up", "\u2193 Down", "Gesture haptics"];
        control(tab, "toggle:Touchpad gesture sounds").control.forceActiveFocus(Qt.TabFocusReason);
        const seen = [];
        for (let i = 0; i < expected.length; ++i) {
            seen.push(testCase.Window.activeFocusItem.Accessible.name);
            keyClick(Qt.Key_Tab);
        }
        compare(seen, expected);
    }

    function test_choosing_a_theme_previews_its_right_swoosh_once() {
        const tab = makeTab();
        probe.pick(this, control(tab, "picker:Theme"), "Glass Swipe");
        compare(Harness.calls(), [{ slot: "previewSample", name: "gesture_glass_right",
                                    category: "gesture", volume: Math.fround(0.4) }]);
        compare(KivoSettings.gestureTheme, "Glass Swipe");
        compare(Harness.storedText("gestureTheme"), "Glass Swipe");
        verify(probe.find(tab, "caption:Bright glassy shimmer"), "the caption follows the theme");
    }

    function test_choosing_the_selected_theme_plays_nothing() {
        const tab = makeTab();
        probe.pick(this, control(tab, "picker:Theme"), "Soft Swipe");
        compare(Harness.calls(), []);
    }

    function test_direction_buttons_data() {
        return [
            { tag: "left", button: "\u2190 Left", sample: "gesture_macos_left" },
            { tag: "right", button: "Right \u2192", sample: "gesture_macos_right" },
            { tag: "up", button: "\u2191 Up", sample: "gesture_macos_up" },
            { tag: "down", button: "\u2193 Down", sample: "gesture_macos_down" }
        ];
    }

    function test_direction_buttons(data) {
        const tab = makeTab();
        verify(Harness.assign("gestureTheme", "macOS-inspired"));
        verify(Harness.assign("gestureVolume", 0.7));
        probe.click(this, control(tab, "button:" + data.button));
        compare(Harness.calls(), [{ slot: "previewSample", name: data.sample,
                                    category: "gesture", volume: Math.fround(0.7) }]);
    }

    function test_previews_play_with_the_switches_off() {
        const tab = makeTab();
        verify(Harness.assign("gestureEnabled", false));
        verify(Harness.assign("masterEnabled", false));
        probe.click(this, control(tab, "button:\u2191 Up"));
        probe.click(this, control(tab, "button:\u2193 Down"));
        compare(Harness.calls().map(call => call.name),
                ["gesture_soft_up", "gesture_soft_down"]);
    }

    function test_volume_slider_sets_only_the_gesture_volume_and_plays_nothing() {
        const tab = makeTab();
        const slider = control(tab, "slider:Volume").control;
        probe.click(this, slider, slider.width * 0.9, slider.height / 2);
        verify(KivoSettings.gestureVolume > 0.75, "gesture volume " + KivoSettings.gestureVolume);
        compare(Number(Harness.storedText("gestureVolume")), KivoSettings.gestureVolume);
        compare(KivoSettings.mouseVolume, 0.4);
        compare(Harness.calls(), []);
    }

    function test_switches_write_their_own_keys() {
        const tab = makeTab();
        probe.click(this, control(tab, "toggle:Touchpad gesture sounds").control);
        probe.click(this, control(tab, "toggle:Gesture haptics").control);
        compare(String(Harness.storedText("gestureEnabled")), "false");
        compare(String(Harness.storedText("gestureHaptics")), "false");
        compare(String(Harness.storedText("hapticsMasterEnabled")), "true");
    }

    function test_german_translation_covers_every_fixed_text() {
        const tab = makeTab();
        const english = probe.describe(tab);
        verify(Harness.useLocale("de_DE"));
        const german = probe.describe(tab);
        compare(probe.untranslated(english, german, []), []);
        compare(german[1], "toggle:Klänge für Touchpad-Gesten");
        compare(german[10], "button:\u2191 Oben");
        // The option names too (the setting keeps its raw value).
        compare(probe.optionTexts(control(tab, "picker:Klangschema"))[0], "Weiches Wischen");
    }
}
