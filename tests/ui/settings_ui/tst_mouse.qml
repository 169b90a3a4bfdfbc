// Guards the Mouse & Drag tab: its controls in order, the theme preview (first click variant)
// once per real change, the random click variant against the fixed double and right clicks,
// the drag previews, previews with every switch off, and each volume slider writing only its
// own setting.
import QtQuick
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "MouseTab"
    when: windowShown
    width: 440
    height: 560
    visible: true

    Component {
        id: tabComponent
        MouseTab {
            width: 440
            height: 560
        }
    }

    TabProbe {
        id: probe
    }

    readonly property string dragCaption: "Dragging plays a smooth continuous ambience (no repeated ticks) that fades out with a soft drop on release."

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

    // The two "Volume" sliders: mouse clicks first, drag second.
    function volumeSliders(tab) {
        const sliders = [];
        const walk = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child instanceof SliderRow)
                    sliders.push(child.control);
                else
                    walk(child);
            }
        };
        walk(tab);
        compare(sliders.length, 2);
        return sliders;
    }

    function names(calls) {
        return calls.map(call => call.name);
    }

    function test_sections_and_controls_in_order() {
        const tab = makeTab();
        compare(probe.describe(tab), [
            "section:Mouse clicks",
            "toggle:Mouse sounds",
            "picker:Theme",
            "caption:Neutral, balanced click",
            "slider:Volume",
            "button:Click",
            "button:Double",
            "button:Right",
            "toggle:Mouse haptics",
            "section:Drag",
            "toggle:Drag sounds",
            "slider:Volume",
            "button:Drag start",
            "button:Drop",
            "toggle:Drag haptics",
            "caption:" + dragCaption
        ]);
        compare(probe.optionTexts(control(tab, "picker:Theme")), [
            "Standard Mouse Click", "Soft Click", "Mechanical Click", "Premium Click",
            "Silent Click", "Crisp Click", "Minimal Click", "Modern UI Click"
        ]);
    }

    function test_tab_key_visits_every_control_in_order() {
        const tab = makeTab();
        const expected = ["Mouse sounds", "Theme", "Volume", "Click", "Double", "Right",
                          "Mouse haptics", "Drag sounds", "Volume", "Drag start", "Drop",
                          "Drag haptics"];
        control(tab, "toggle:Mouse sounds").control.forceActiveFocus(Qt.TabFocusReason);
        const seen = [];
        for (let i = 0; i < expected.length; ++i) {
            seen.push(testCase.Window.activeFocusItem.Accessible.name);
            keyClick(Qt.Key_Tab);
        }
        compare(seen, expected);
    }

    function test_choosing_a_theme_previews_its_first_click_once() {
        const tab = makeTab();
        probe.pick(this, control(tab, "picker:Theme"), "Crisp Click");
        compare(Harness.calls(), [{ slot: "previewSample", name: "mclick_crisp_1",
                                    category: "mouse", volume: Math.fround(0.4) }]);
        compare(KivoSettings.mouseTheme, "Crisp Click");
        compare(Harness.storedText("mouseTheme"), "Crisp Click");
        verify(probe.find(tab, "caption:Bright, sharp click"), "the caption follows the theme");
    }

    function test_choosing_the_selected_theme_plays_nothing() {
        const tab = makeTab();
        probe.pick(this, control(tab, "picker:Theme"), "Standard Mouse Click");
        compare(Harness.calls(), []);
    }

    function test_click_alternates_at_random_while_double_and_right_are_fixed() {
        const tab = makeTab();
        verify(Harness.assign("mouseTheme", "Soft Click"));
        const presses = 40;
        for (let i = 0; i < presses; ++i)
            probe.click(this, control(tab, "button:Click"));
        const clicks = Harness.calls();
        compare(clicks.length, presses);
        const seen = new Set(names(clicks));
        // Both variants come up (all 40 alike has odds of 2^-39) and nothing else does.
        compare(Array.from(seen).sort(), ["mclick_soft_1", "mclick_soft_2"]);
        verify(clicks.every(call => call.category === "mouse"
                                    && call.volume === Math.fround(0.4)));

        Harness.clearCalls();
        for (let i = 0; i < 5; ++i) {
            probe.click(this, control(tab, "button:Double"));
            probe.click(this, control(tab, "button:Right"));
        }
        compare(names(Harness.calls()), [
            "mdouble_soft", "mright_soft", "mdouble_soft", "mright_soft", "mdouble_soft",
            "mright_soft", "mdouble_soft", "mright_soft", "mdouble_soft", "mright_soft"
        ]);
    }

    function test_drag_buttons_preview_start_and_drop_at_the_drag_volume() {
        const tab = makeTab();
        probe.click(this, control(tab, "button:Drag start"));
        probe.click(this, control(tab, "button:Drop"));
        compare(Harness.calls(), [
            { slot: "previewSample", name: "drag_start", category: "drag",
              volume: Math.fround(0.3) },
            { slot: "previewSample", name: "drag_drop", category: "drag",
              volume: Math.fround(0.3) }
        ]);
    }

    function test_previews_play_with_every_switch_off() {
        const tab = makeTab();
        for (const property of ["mouseEnabled", "dragEnabled", "masterEnabled"])
            verify(Harness.assign(property, false));
        for (const button of ["Click", "Double", "Right", "Drag start", "Drop"])
            probe.click(this, control(tab, "button:" + button));
        const calls = Harness.calls();
        compare(calls.length, 5);
        compare(names(calls).slice(1),
                ["mdouble_standard", "mright_standard", "drag_start", "drag_drop"]);
        verify(names(calls)[0].startsWith("mclick_standard_"));
    }

    function test_each_volume_slider_writes_only_its_own_setting() {
        const tab = makeTab();
        const sliders = volumeSliders(tab);
        probe.click(this, sliders[1], sliders[1].width * 0.9, sliders[1].height / 2);
        verify(KivoSettings.dragVolume > 0.75, "drag volume " + KivoSettings.dragVolume);
        compare(Number(Harness.storedText("dragVolume")), KivoSettings.dragVolume);
        compare(KivoSettings.mouseVolume, 0.4);
        compare(Number(Harness.storedText("mouseVolume")), 0.4);

        probe.click(this, sliders[0], sliders[0].width * 0.1, sliders[0].height / 2);
        verify(KivoSettings.mouseVolume < 0.25, "mouse volume " + KivoSettings.mouseVolume);
        compare(Number(Harness.storedText("mouseVolume")), KivoSettings.mouseVolume);
        verify(KivoSettings.dragVolume > 0.75);
        compare(Harness.calls(), [], "moving a slider plays nothing");

        // The previews then play at the new volumes, each in its own category.
        probe.click(this, control(tab, "button:Right"));
        probe.click(this, control(tab, "button:Drop"));
        const calls = Harness.calls();
        compare(calls[0].volume, Math.fround(KivoSettings.mouseVolume));
        compare(calls[1].volume, Math.fround(KivoSettings.dragVolume));
    }

    function test_switches_write_their_own_keys() {
        const tab = makeTab();
        const keys = { "Mouse sounds": "mouseEnabled", "Mouse haptics": "mouseHaptics",
                       "Drag sounds": "dragEnabled", "Drag haptics": "dragHaptics" };
        for (const title in keys) {
            probe.click(this, control(tab, "toggle:" + title).control);
            compare(String(Harness.storedText(keys[title])), "false", title);
            compare(KivoSettings[keys[title]], false, title);
        }
        compare(String(Harness.storedText("hapticsMasterEnabled")), "true");
        compare(String(Harness.storedText("masterEnabled")), "true");
    }

    function test_german_translation_covers_every_fixed_text() {
        const tab = makeTab();
        const english = probe.describe(tab);
        verify(Harness.useLocale("de_DE"));
        const german = probe.describe(tab);
        compare(probe.untranslated(english, german, []), []);
        compare(german[0], "section:Mausklicks");
        compare(german[6], "button:Doppelklick");
        // The option names too (the setting keeps its raw value).
        compare(probe.optionTexts(control(tab, "picker:Klangschema"))[0], "Standard-Mausklick");
    }
}
