// Guards the General tab against controls bound to the wrong setting, disabled rules that
// reach too far or not far enough, previews that play twice, on opening or at the wrong
// volume, a Cancel that changes something, and a restore that misses a setting.
import QtQuick
import QtQuick.Controls
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "GeneralTab"
    when: windowShown
    width: 440
    height: 560
    visible: true

    Component {
        id: tabComponent
        GeneralTab {
            width: 440
            height: 560
        }
    }

    function init() {
        failOnWarning(/./);
        Harness.setEnvironmentSlotsPresent(true);
        Harness.restoreDefaults();
        Harness.clearCalls();
    }

    function makeTab() {
        const tab = createTemporaryObject(tabComponent, testCase);
        verify(tab);
        waitForRendering(tab);
        return tab;
    }

    function child(tab, name) {
        const found = findChild(tab, name);
        verify(found, "no control " + name);
        return found;
    }

    // Scrolls the control into view and clicks its centre.
    function click(tab, item) {
        tab.reveal(item);
        mouseClick(item);
    }

    function previews() {
        return Harness.calls().filter(c => c.slot === "previewSample");
    }

    function test_sections_and_controls_in_order() {
        const tab = makeTab();
        const expected = [
            ["masterSection", "Master"], ["hapticsSection", "Haptics"],
            ["hapticTickSection", "Haptic tick"], ["stereoSection", "Stereo"],
            ["actionsSection", ""], ["notesSection", ""]
        ];
        let lastY = -1;
        for (const [name, title] of expected) {
            const section = child(tab, name);
            compare(section.title, title, name);
            verify(section.y > lastY, name + " comes after the section before it");
            lastY = section.y;
        }
        const rows = [
            ["masterEnabled", "title", "Interaction sounds"],
            ["hapticsEnabled", "title", "Haptic feedback"],
            ["hapticPattern", "title", "Haptic style"],
            ["hapticTickSound", "title", "Tick sound"],
            ["hapticTickVolume", "title", "Tick volume"],
            ["previewTick", "text", "Preview Tick"],
            ["spatialSound", "title", "Spatial sound"],
            ["checkForUpdates", "text", "Check for Updates…"],
            ["restoreDefaults", "text", "Restore Default Settings…"]
        ];
        for (const [name, property, text] of rows)
            compare(child(tab, name)[property], text, name);
        compare(child(tab, "hapticPattern").control.count, 3);
        compare(child(tab, "hapticPattern").control.textAt(2), "Level Change");
        const ticks = child(tab, "hapticTickSound").control;
        compare(ticks.count, 10);
        compare(ticks.textAt(0), "Metallic Tick");
        compare(ticks.textAt(9), "Soft Mechanical");
        compare(child(tab, "hapticTickSubtitle").text, "Bright struck metal");
    }

    function test_spatial_sound_toggle_stores_its_own_key_and_follows_other_changes() {
        KivoSettings.spatialSound = false;
        const tab = makeTab();
        const toggle = child(tab, "spatialSound").control;
        compare(toggle.checked, false, "off by default");
        click(tab, toggle);
        compare(KivoSettings.spatialSound, true);
        compare(String(Harness.storedText("spatialSound")), "true");
        // Restoring the defaults keeps it.
        verify(Harness.settingNames().indexOf("spatialSound") >= 0);
        compare(Harness.restoredSettingNames().indexOf("spatialSound"), -1);
        Harness.restoreDefaults();
        compare(toggle.checked, true);
        // An assignment from elsewhere reaches the toggle; the sound master does not gate it.
        KivoSettings.spatialSound = false;
        compare(toggle.checked, false);
        Harness.assign("masterEnabled", false);
        compare(toggle.enabled, true);
        compare(previews().length, 0);
    }

    function test_haptics_off_disables_style_and_tick_section_only() {
        const tab = makeTab();
        const toggle = child(tab, "hapticsEnabled").control;
        click(tab, toggle);
        compare(KivoSettings.hapticsEnabled, false);
        compare(String(Harness.storedText("hapticsMasterEnabled")), "false");
        for (const name of ["hapticPattern", "hapticTickSound", "hapticTickVolume"])
            compare(child(tab, name).control.enabled, false, name);
        compare(child(tab, "previewTick").enabled, false);
        for (const name of ["masterEnabled", "hapticsEnabled"])
            compare(child(tab, name).control.enabled, true, name);
        compare(child(tab, "checkForUpdates").enabled, true);
        compare(child(tab, "restoreDefaults").enabled, true);
        // A disabled preview button cannot be pressed.
        click(tab, child(tab, "previewTick"));
        compare(previews().length, 0);

        Harness.assign("hapticsEnabled", true);
        compare(child(tab, "hapticTickSound").control.enabled, true);
        compare(child(tab, "previewTick").enabled, true);
    }

    function test_tick_change_previews_once_at_tick_volume() {
        Harness.assign("hapticTickVolume", 0.3);
        let tab = makeTab();
        compare(previews().length, 0, "opening plays nothing");
        const picker = child(tab, "hapticTickSound").control;
        tab.reveal(picker);
        picker.forceActiveFocus();
        keyClick(Qt.Key_Down);
        compare(KivoSettings.hapticTickSound, "Soft Tick");
        compare(Harness.storedText("hapticTickSound"), "Soft Tick");
        compare(child(tab, "hapticTickSubtitle").text, "Rounded, understated");
        const calls = previews();
        compare(calls.length, 1);
        compare(calls[0].name, "__tick_soft");
        compare(calls[0].category, "hapticTick");
        // Passed on as a single-precision float.
        compare(calls[0].volume, Math.fround(0.3));

        // Choosing the case that is already selected plays nothing.
        keyClick(Qt.Key_Space);
        tryVerify(() => picker.popup.opened);
        keyClick(Qt.Key_Return);
        tryVerify(() => !picker.popup.visible);
        compare(previews().length, 1);

        // Reopening: a new view shows the stored choice and plays nothing.
        tab.destroy();
        tab = makeTab();
        compare(child(tab, "hapticTickSound").control.currentText, "Soft Tick");
        testCase.visible = false;
        testCase.visible = true;
        waitForRendering(tab);
        compare(previews().length, 1);
    }

    function test_tick_volume_slider_plays_nothing_and_preview_uses_new_volume() {
        const tab = makeTab();
        const slider = child(tab, "hapticTickVolume").control;
        tab.reveal(slider);
        const y = slider.height / 2;
        mousePress(slider, slider.leftPadding + 2, y);
        let seen = [];
        for (let step = 1; step <= 4; ++step) {
            mouseMove(slider, slider.leftPadding + step * slider.availableWidth / 5, y);
            seen.push(KivoSettings.hapticTickVolume);
        }
        mouseRelease(slider, slider.leftPadding + 4 * slider.availableWidth / 5, y);
        // The value follows the drag continuously and is stored.
        for (let i = 1; i < seen.length; ++i)
            verify(seen[i] > seen[i - 1], "volume rises while dragging: " + seen);
        const volume = KivoSettings.hapticTickVolume;
        fuzzyCompare(volume, 0.8, 0.06);
        compare(Number(Harness.storedText("hapticTickVolume")), volume);
        compare(Harness.calls().length, 0, "moving the slider plays nothing");

        click(tab, child(tab, "previewTick"));
        const calls = previews();
        compare(calls.length, 1);
        compare(calls[0].name, "__tick_metallic");
        compare(calls[0].volume, Math.fround(volume));
    }

    // A non-default value for every setting, in the binding's types.
    function nonDefault(name) {
        const value = Harness.registeredDefault(name);
        const lists = {
            hapticTickSound: KivoSettings.hapticTickSoundOptions,
            voice: KivoSettings.voiceOptions,
            typingProfile: KivoSettings.typingProfileOptions,
            mouseTheme: KivoSettings.mouseThemeOptions,
            gestureTheme: KivoSettings.gestureThemeOptions,
            quietInCallsScope: KivoSettings.callQuietScopeOptions,
            typingVariation: KivoSettings.typingVariationOptions,
            // A switch in the Typing tab, no picker: its raw values.
            keyReleaseSounds: [{ value: "on" }, { value: "off" }],
            outputOnly: KivoSettings.outputOnlyOptions,
            // A sink's stable name: any text without control characters.
            outputDevice: [{ value: "kivo_phones" }],
            hapticPattern: KivoSettings.hapticPatternOptions
        };
        if (lists[name])
            return lists[name][lists[name].length - 1].value;
        if (typeof value === "boolean")
            return !value;
        return 0.123;
    }

    function changeEverything() {
        const names = Harness.restoredSettingNames();
        verify(names.length > 0);
        for (const name of names) {
            verify(Harness.assign(name, nonDefault(name)), name);
            compare(KivoSettings[name], nonDefault(name), name);
        }
        return names;
    }

    function test_cancel_changes_nothing() {
        const names = changeEverything();
        const tab = makeTab();
        for (const how of ["button", "escape"]) {
            click(tab, child(tab, "restoreDefaults"));
            const dialog = child(tab, "restoreDialog");
            tryVerify(() => dialog.opened);
            verify(tab.confirmRestore);
            compare(dialog.title, "Restore all settings to their defaults?");
            // It names what stays: exactly the settings a restore leaves as they are.
            const kept = Harness.settingNames().filter(n => names.indexOf(n) < 0);
            compare(dialog.keptSettings.slice().sort(), kept.sort(), how);
            const body = child(dialog, "restoreKept");
            verify(body.visible && body.text.indexOf("sound pack") >= 0, how);
            if (how === "button")
                mouseClick(child(dialog, "cancelRestore"));
            else
                keyClick(Qt.Key_Escape);
            tryVerify(() => !dialog.visible, 2000, how);
            verify(!tab.confirmRestore);
            for (const name of names)
                compare(KivoSettings[name], nonDefault(name), how + ": " + name);
        }
        compare(Harness.calls().length, 0);
    }

    function test_restore_resets_all_and_the_tab_shows_defaults() {
        const names = changeEverything();
        const tab = makeTab();
        compare(child(tab, "hapticsEnabled").control.checked, false);
        click(tab, child(tab, "restoreDefaults"));
        const dialog = child(tab, "restoreDialog");
        tryVerify(() => dialog.opened);
        const confirm = child(dialog, "confirmRestore");
        compare(confirm.text, "Restore Defaults");
        compare(child(dialog, "cancelRestore").text, "Cancel");
        mouseClick(confirm);
        tryVerify(() => !dialog.visible);
        compare(Harness.calls().filter(c => c.slot === "restoreDefaults").length, 1);
        for (const name of names) {
            const value = Harness.registeredDefault(name);
            compare(KivoSettings[name], value, name);
            // Written explicitly, under the setting's own key.
            const text = Harness.storedText(Harness.settingKey(name));
            verify(text !== undefined, name + " is persisted");
            compare(String(text), String(value), name);
        }
        compare(child(tab, "masterEnabled").control.checked, true);
        compare(child(tab, "hapticsEnabled").control.checked, true);
        compare(child(tab, "hapticPattern").control.currentText, "Generic");
        compare(child(tab, "hapticTickSound").control.currentText, "Metallic Tick");
        compare(child(tab, "hapticTickVolume").control.value, 0.35);
        compare(child(tab, "hapticTickSubtitle").text, "Bright struck metal");
        compare(previews().length, 0, "a restore is no choice of the user's: no preview");
    }

    function test_version_caption_data() {
        return [
            { tag: "both missing", shortVersion: undefined, build: undefined, text: "Kivo v? (?)" },
            { tag: "build missing", shortVersion: "1.4", build: undefined, text: "Kivo v1.4 (?)" },
            { tag: "both present", shortVersion: "1.4", build: "27", text: "Kivo v1.4 (27)" }
        ];
    }

    function test_version_caption(data) {
        const tab = makeTab();
        Harness.setVersion(data.shortVersion, data.build);
        compare(child(tab, "versionCaption").text, data.text);
    }

    function test_buttons_reach_the_environment() {
        const tab = makeTab();
        click(tab, child(tab, "checkForUpdates"));
        compare(Harness.calls().map(c => c.slot), ["checkForUpdates"]);
    }

    function test_absent_slots_do_nothing() {
        Harness.setEnvironmentSlotsPresent(false);
        const tab = makeTab();
        const picker = child(tab, "hapticTickSound").control;
        tab.reveal(picker);
        picker.forceActiveFocus();
        keyClick(Qt.Key_Down);
        compare(KivoSettings.hapticTickSound, "Soft Tick", "the choice is still stored");
        click(tab, child(tab, "previewTick"));
        click(tab, child(tab, "checkForUpdates"));
        click(tab, child(tab, "restoreDefaults"));
        const dialog = child(tab, "restoreDialog");
        tryVerify(() => dialog.opened);
        mouseClick(child(dialog, "confirmRestore"));
        tryVerify(() => !dialog.visible);
        compare(Harness.calls().length, 0);
        compare(KivoSettings.hapticTickSound, "Soft Tick", "no restore without its slot");
    }

    function test_a_change_elsewhere_reaches_a_control_the_user_moved() {
        const tab = makeTab();
        const toggle = child(tab, "masterEnabled").control;
        click(tab, toggle);
        compare(KivoSettings.masterEnabled, false);
        Harness.assign("masterEnabled", true);
        compare(toggle.checked, true);
        const picker = child(tab, "hapticTickSound").control;
        picker.forceActiveFocus();
        keyClick(Qt.Key_Down);
        Harness.assign("hapticTickSound", "Warm Tick");
        compare(picker.currentText, "Warm Tick");
        compare(child(tab, "hapticTickSubtitle").text, "Warm and rounded — barely a click at all");
    }
}
