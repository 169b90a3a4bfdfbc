// Guards the Typing tab: its controls in order, the profile preview (first ordinary-key
// variant, typing category, the typing volume as a float) once per real change with the
// caption following, previews with typing sounds off, the defaults after a restore, the note
// and button that lead to the keyboard grant (only while the keyboards cannot be read: on X11
// the tab said "grant it and relaunch" where typing already sounded), and importing a pack
// through the file dialog (a scripted one here; "Import…" crashed Kivo in Qt Quick's own).
import QtQuick
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "TypingTab"
    when: windowShown
    width: 440
    height: 560
    visible: true

    Component {
        id: tabComponent
        TypingTab {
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
        Harness.setMachine(true, true);
        Harness.restoreDefaults();
        Harness.clearCalls();
    }

    function cleanup() {
        Harness.answerFileDialog("");
        Harness.useLocale("C");
    }

    // "Import…", then the file dialog answered with `file` (an empty url: Cancel).
    function importThroughDialog(tab, file) {
        const asked = Harness.fileDialogRequests().length;
        probe.click(this, control(tab, "button:Import…"));
        compare(Harness.fileDialogRequests().length, asked + 1, "Import… opens the dialog");
        verify(Harness.answerFileDialog(file));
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
            "toggle:Typing sounds",
            "section:Keyboard profile",
            "picker:Profile",
            "caption:Crisp, clean mechanical",
            "button:Preview Typing",
            "section:Volume",
            "slider:Volume",
            "section:",
            "toggle:Typing haptics",
            "caption:Keyboards have no haptics — there's no actuator under the keys and no API for one. This pulses the touchpad on each key press instead (if it has a haptic actuator), so you'll only feel it if a finger is resting on the touchpad while you type. Off by default for that reason.",
            "toggle:Play sound on key repeat (hold)",
            "toggle:Key release sounds",
            "caption:A key sounds again as it comes back up. On by default for sound packs that have release sounds, off for the built-in profiles.",
            "picker:Variation",
            "caption:Each key keeps a pitch and level of its own, and every press strays from it a little. Automatic follows a sound pack that asks for it; the built-in profiles play as recorded.",
            "section:Sound pack",
            "picker:Pack",
            "caption:A keyboard sound pack plays its own key sounds instead of the profile's. Import a pack as a .zip, or choose the config.json or profile.yaml inside its folder — or one of its WAV files, for a folder of WAV files named by scan code.",
            "button:Import…",
            "button:Remove"
        ]);
        compare(probe.optionTexts(control(tab, "picker:Profile")),
                ["Modern Mechanical", "Minimal Mechanical"]);
        compare(probe.optionTexts(control(tab, "picker:Pack")), ["Built-in"]);
        compare(probe.optionTexts(control(tab, "picker:Variation")),
                ["Automatic", "Off", "Subtle", "Lively"]);
    }

    function test_tab_key_visits_every_control_in_order() {
        const tab = makeTab();
        Harness.setMachine(true, false);
        const expected = ["Typing sounds", "Profile", "Preview Typing", "Volume",
                          "Typing haptics", "Play sound on key repeat (hold)", "Key release sounds",
                          "Variation", "Set Up Keyboard Access…", "Pack", "Import…"];
        control(tab, "toggle:Typing sounds").control.forceActiveFocus(Qt.TabFocusReason);
        const seen = [];
        for (let i = 0; i < expected.length; ++i) {
            seen.push(testCase.Window.activeFocusItem.Accessible.name);
            keyClick(Qt.Key_Tab);
        }
        compare(seen, expected);
    }

    function test_switching_the_profile_previews_its_first_key_once() {
        const tab = makeTab();
        probe.pick(this, control(tab, "picker:Profile"), "Minimal Mechanical");
        compare(Harness.calls(), [{ slot: "previewSample", name: "key_minimal_1",
                                    category: "typing", volume: Math.fround(0.6) }]);
        compare(KivoSettings.typingProfile, "Minimal Mechanical");
        compare(Harness.storedText("typingProfile"), "Minimal Mechanical");
        verify(probe.find(tab, "caption:Subtle, refined mechanical"),
               "the caption follows the profile");
        verify(!probe.find(tab, "caption:Crisp, clean mechanical"));
    }

    function test_choosing_the_selected_profile_plays_nothing() {
        const tab = makeTab();
        probe.pick(this, control(tab, "picker:Profile"), "Modern Mechanical");
        compare(Harness.calls(), []);
    }

    function test_preview_plays_the_selected_profile_at_the_typing_volume_with_sounds_off() {
        const tab = makeTab();
        verify(Harness.assign("typingEnabled", false));
        verify(Harness.assign("masterEnabled", false));
        verify(Harness.assign("typingVolume", 0.3));
        probe.click(this, control(tab, "button:Preview Typing"));
        verify(Harness.assign("typingProfile", "Minimal Mechanical"));
        probe.click(this, control(tab, "button:Preview Typing"));
        compare(Harness.calls(), [
            { slot: "previewSample", name: "key_modern_1", category: "typing",
              volume: Math.fround(0.3) },
            { slot: "previewSample", name: "key_minimal_1", category: "typing",
              volume: Math.fround(0.3) }
        ]);
    }

    function test_volume_slider_sets_only_the_typing_volume_and_plays_nothing() {
        const tab = makeTab();
        const slider = control(tab, "slider:Volume").control;
        probe.click(this, slider, slider.width * 0.9, slider.height / 2);
        verify(KivoSettings.typingVolume > 0.75, "typing volume " + KivoSettings.typingVolume);
        compare(Number(Harness.storedText("typingVolume")), KivoSettings.typingVolume);
        compare(KivoSettings.volume, 0.8);
        compare(Harness.calls(), []);
    }

    function test_variation_picker_stores_the_choice_and_plays_nothing() {
        const tab = makeTab();
        compare(control(tab, "picker:Variation").control.currentText, "Automatic");
        probe.pick(this, control(tab, "picker:Variation"), "Lively");
        compare(KivoSettings.typingVariation, "lively");
        compare(Harness.storedText("typingVariation"), "lively");
        compare(Harness.calls(), []);
    }

    function test_restore_shows_the_defaults() {
        const tab = makeTab();
        probe.click(this, control(tab, "toggle:Typing haptics").control);
        probe.click(this, control(tab, "toggle:Play sound on key repeat (hold)").control);
        probe.click(this, control(tab, "toggle:Typing sounds").control);
        probe.pick(this, control(tab, "picker:Profile"), "Minimal Mechanical");
        compare(String(Harness.storedText("typingHaptics")), "true");
        compare(String(Harness.storedText("typingRepeat")), "false");

        Harness.restoreDefaults();
        compare(control(tab, "toggle:Typing haptics").control.checked, false);
        compare(control(tab, "toggle:Play sound on key repeat (hold)").control.checked, true);
        compare(control(tab, "toggle:Typing sounds").control.checked, true);
        compare(control(tab, "picker:Profile").control.displayText, "Modern Mechanical");
        verify(probe.find(tab, "caption:Crisp, clean mechanical"));
        compare(control(tab, "slider:Volume").control.value, 0.6);
        compare(String(Harness.storedText("typingHaptics")), "false");
        compare(String(Harness.storedText("typingRepeat")), "true");
    }

    function test_keyboard_access_note_only_while_the_keyboards_cannot_be_read() {
        const tab = makeTab();
        const note = "caption:Typing sounds need keyboard access, and Kivo cannot read the "
                     + "keyboards yet. It is read access, approved once by an administrator, "
                     + "separate from the mouse and touchpad access.";
        verify(!probe.find(tab, note), "typing sounds already: nothing to set up");
        verify(!probe.find(tab, "button:Set Up Keyboard Access…"));
        Harness.setMachine(true, false);
        const shown = probe.describe(tab);
        const at = shown.indexOf(note);
        verify(at > 0, shown.join("\n"));
        compare(shown.slice(at - 1, at + 2), ["section:", note, "button:Set Up Keyboard Access…"]);
        probe.click(this, control(tab, "button:Set Up Keyboard Access…"));
        compare(Harness.calls(), [{ slot: "openInputMonitoringSettings" }]);
        Harness.setMachine(true, true); // granted: the note goes
        verify(!probe.find(tab, note));
        Harness.setEnvironmentSlotsPresent(false); // an environment that cannot tell says nothing
        Harness.setMachine(true, false);
        verify(!probe.find(tab, note));
    }

    function test_import_asks_the_file_dialog_and_cancel_changes_nothing() {
        const tab = makeTab();
        importThroughDialog(tab, "");
        const request = Harness.fileDialogRequests().pop();
        compare(request.title, "Import Sound Pack");
        compare(request.filters, ["Sound packs (*.zip config.json profile.yaml *.wav)"]);
        verify(request.hasParent, "over the settings window");
        verify(!KivoSettings.packImporting);
        compare(KivoSettings.typingPack, "");
        compare(Harness.packFolders(), []);
        compare(findChild(tab, "typingPackCaption").text.indexOf("A keyboard sound pack plays"), 0,
                "no message after Cancel");
    }

    function test_without_a_preview_slot_nothing_plays() {
        const tab = makeTab();
        Harness.setEnvironmentSlotsPresent(false);
        probe.click(this, control(tab, "button:Preview Typing"));
        probe.pick(this, control(tab, "picker:Profile"), "Minimal Mechanical");
        compare(Harness.calls(), []);
        compare(KivoSettings.typingProfile, "Minimal Mechanical");
    }

    function test_german_translation_covers_every_fixed_text() {
        Harness.setMachine(false, false); // every note shows
        const tab = makeTab();
        const english = probe.describe(tab);
        verify(Harness.useLocale("de_DE"));
        const german = probe.describe(tab);
        compare(probe.untranslated(english, german, []), []);
        compare(german[1], "toggle:Tippklänge");
        verify(german.indexOf("button:Tastaturzugriff einrichten …") > 0, german.join("\n"));
        // The option names too (the setting keeps its raw value).
        compare(probe.optionTexts(control(tab, "picker:Profil"))[0], "Modern mechanisch");
    }

    function test_an_imported_pack_is_selected_listed_and_removable() {
        const tab = makeTab();
        verify(!control(tab, "button:Remove").enabled, "nothing to remove while Built-in");
        importThroughDialog(tab, Harness.writePack("cream", false));
        // Checked and copied off the window's thread: nothing is selected yet, Import waits.
        verify(KivoSettings.packImporting);
        verify(!control(tab, "button:Import…").enabled, "one import at a time");
        compare(KivoSettings.typingPack, "");
        tryCompare(KivoSettings, "packImporting", false);
        verify(control(tab, "button:Import…").enabled);
        compare(KivoSettings.typingPack, "cream");
        compare(Harness.storedText("typingPack"), "cream");
        compare(Harness.packFolders(), ["cream"]);
        compare(probe.optionTexts(control(tab, "picker:Pack")), ["Built-in", "Pack cream"]);
        verify(probe.find(tab, "caption:Imported “Pack cream”."));
        verify(probe.find(tab, "caption:Format: config.json v1, multi · by Ann · Licence: CC0-1.0"));
        probe.pick(this, control(tab, "picker:Pack"), "Built-in");
        compare(KivoSettings.typingPack, "");
        probe.pick(this, control(tab, "picker:Pack"), "Pack cream");
        compare(KivoSettings.typingPack, "cream");

        probe.click(this, control(tab, "button:Remove"));
        compare(KivoSettings.typingPack, "", "removing the selected pack selects Built-in");
        compare(Harness.packFolders(), []);
        compare(probe.optionTexts(control(tab, "picker:Pack")), ["Built-in"]);
        verify(probe.find(tab, "caption:Removed “Pack cream”."));
        compare(Harness.calls(), [], "packs play no preview");
    }

    function test_a_pack_removed_from_a_terminal_leaves_the_list_and_built_in_shows() {
        const tab = makeTab();
        importThroughDialog(tab, Harness.writePack("cream", false));
        tryCompare(KivoSettings, "packImporting", false);
        compare(probe.optionTexts(control(tab, "picker:Pack")), ["Built-in", "Pack cream"]);
        Harness.removePackFolder("cream");
        // The folder watch tells the window; no reopening needed.
        tryCompare(control(tab, "picker:Pack").control, "count", 1);
        compare(control(tab, "picker:Pack").control.currentText, "Built-in",
                "the built-in profile plays now, and the picker says so");
        verify(!control(tab, "button:Remove").enabled, "nothing imported to remove");
        compare(KivoSettings.typingPack, "cream", "kept, so a new import of it selects it again");
        KivoSettings.typingPack = ""; // the next test starts from Built-in
    }

    function test_a_refused_pack_says_why_and_changes_nothing() {
        const tab = makeTab();
        importThroughDialog(tab, Harness.writePack("broken", true));
        verify(KivoSettings.packImporting);
        tryCompare(KivoSettings, "packImporting", false);
        compare(KivoSettings.typingPack, "");
        compare(Harness.packFolders(), []);
        verify(probe.find(tab, "caption:Not imported: config.json: not valid JSON"));
        compare(Harness.logLines(), ["[Purlo] Sound pack refused: config.json: not valid JSON"]);
    }

    // Off for the built-in profiles and on for a pack with release sounds while the setting
    // is automatic; a flip stores on or off for all of them; a pack without release sounds
    // has nothing to switch.
    function test_key_release_sounds_follow_the_pack_until_switched() {
        const tab = makeTab();
        const toggle = control(tab, "toggle:Key release sounds");
        compare(KivoSettings.keyReleaseSounds, "auto");
        verify(!toggle.checked, "the built-in profiles play no releases by default");
        importThroughDialog(tab, Harness.writePackWith("clack", '{"30":"a.wav","30-up":"a.wav"}'));
        tryCompare(KivoSettings, "packImporting", false);
        compare(KivoSettings.typingPack, "clack");
        verify(toggle.checked, "a pack with release sounds plays them by default");
        probe.click(this, toggle.control);
        compare(KivoSettings.keyReleaseSounds, "off");
        compare(Harness.storedText("keyReleaseSounds"), "off");
        verify(!toggle.checked);
        probe.click(this, toggle.control);
        compare(KivoSettings.keyReleaseSounds, "on");
        probe.pick(this, control(tab, "picker:Pack"), "Built-in");
        verify(toggle.checked, "on: the built-in profiles' releases too");

        importThroughDialog(tab, Harness.writePack("plain", false));
        tryCompare(KivoSettings, "packImporting", false);
        compare(KivoSettings.typingPack, "plain");
        verify(!toggle.enabled);
        verify(!toggle.checked);
        verify(probe.find(tab, "caption:“Pack plain” has no release sounds."));
        KivoSettings.typingPack = "";
        Harness.removePackFolder("clack");
        Harness.removePackFolder("plain");
    }

    // The selected pack shows what its import found (the count and the first problems) and
    // its Level; the slider stores the Level in dB within ±12; Built-in shows neither.
    function test_a_packs_problems_and_level_show_while_it_is_selected() {
        const tab = makeTab();
        verify(!probe.find(tab, "slider:Level"), "Built-in has no Level");
        importThroughDialog(tab, Harness.writePackWith(
            "gaps", '{"30":"a.wav","31":"gone.wav","32":"lost.wav","33":"none.wav"}'));
        tryCompare(KivoSettings, "packImporting", false);
        compare(KivoSettings.typingPack, "gaps");
        verify(probe.find(tab, "caption:3 problems at import: gone.wav: missing (key 31); "
                               + "lost.wav: missing (key 32); …"),
               probe.describe(tab));
        const level = control(tab, "slider:Level").control;
        compare(level.from, -12);
        compare(level.to, 12);
        verify(findChild(tab, "typingPackLevelCaption").text.endsWith("Level: 0 dB."));
        probe.click(this, level, level.width - 1, level.height / 2);
        compare(KivoSettings.typingPackLevel, 12);
        compare(Number(Harness.storedText("typingPackLevel")), 12);
        verify(findChild(tab, "typingPackLevelCaption").text.endsWith("Level: 12 dB louder."));
        compare(Harness.calls(), [], "the Level plays nothing");

        probe.pick(this, control(tab, "picker:Pack"), "Built-in");
        verify(!probe.find(tab, "slider:Level"));
        verify(!findChild(tab, "typingPackProblems").visible);
        Harness.removePackFolder("gaps");
    }
}
