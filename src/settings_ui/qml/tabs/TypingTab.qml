import QtQuick
import Kivo.SettingsUi

// Key-press sounds: on/off, the keyboard profile with its preview, volume, the touchpad pulse
// per key press, sound on key repeat, and — only while the keyboards cannot be read — the way
// to the keyboard grant that typing sounds need. Below those, the keyboard sound pack:
// Built-in or an imported pack, importing one (the desktop's file dialog) and removing one.
FormPage {
    id: page
    objectName: "typingTab"

    // "Built-in" and then the imported packs.
    readonly property var packOptions: {
        const list = [{ value: "", text: qsTr("Built-in"), subtitle: "" }];
        for (let i = 0; i < KivoSettings.typingPackOptions.length; ++i)
            list.push(KivoSettings.typingPackOptions[i]);
        return list;
    }

    // The pack that plays: the selected one while it is imported, else "" (Built-in). A pack
    // removed from a terminal stays selected, so that importing it again brings it back, but
    // until then the built-in profile plays and the picker says so.
    readonly property string playingPack: {
        for (let i = 0; i < KivoSettings.typingPackOptions.length; ++i) {
            if (KivoSettings.typingPackOptions[i].value === KivoSettings.typingPack)
                return KivoSettings.typingPack;
        }
        return "";
    }

    // The pack that plays, as its picker option (null for Built-in).
    readonly property var playingPackOption: {
        for (let i = 0; i < KivoSettings.typingPackOptions.length; ++i) {
            if (KivoSettings.typingPackOptions[i].value === page.playingPack)
                return KivoSettings.typingPackOptions[i];
        }
        return null;
    }

    // Whether key releases sound now: "auto" plays a pack's release sounds where it has them
    // and none of the built-in profiles'.
    readonly property bool releasesPlay: KivoSettings.keyReleaseSounds === "on"
        || (KivoSettings.keyReleaseSounds === "auto" && page.playingPackOption !== null
            && page.playingPackOption.releaseSounds)

    // What the last import or removal said; empty until one ran.
    property string packMessage: ""

    // The selected pack's format, author and licence, where it gives them; empty for Built-in.
    function packDetails(pack) {
        if (!pack || pack.value === "")
            return "";
        const parts = [qsTr("Format: %1").arg(pack.byScanCode ? qsTr("WAV files named by scan code")
                                                              : pack.format)];
        if (pack.author !== "")
            parts.push(qsTr("by %1").arg(pack.author));
        if (pack.license !== "")
            parts.push(qsTr("Licence: %1").arg(pack.license));
        return parts.join(" · ");
    }

    Connections {
        target: KivoSettings
        function onPackImportFinished(refusal) {
            page.packMessage = refusal === ""
                ? qsTr("Imported “%1”.").arg(packPicker.selected ? packPicker.selected.text : "")
                : qsTr("Not imported: %1").arg(refusal);
        }
    }

    function removePack() {
        const shown = packPicker.selected ? packPicker.selected.text : "";
        const problem = KivoSettings.removePack(KivoSettings.typingPack);
        page.packMessage = problem === "" ? qsTr("Removed “%1”.").arg(shown)
                                          : qsTr("Not removed: %1").arg(problem);
    }

    // A level in dB for the user to read, one decimal where it has one: "3.5", "2".
    function decibels(value) {
        const rounded = Math.round(Math.abs(value) * 10) / 10;
        return rounded.toLocaleString(Qt.locale(), "f", rounded % 1 === 0 ? 0 : 1);
    }

    // The problems the pack's import found, in one line: their count and the first two.
    function packProblems(pack) {
        if (!pack || !pack.problems)
            return "";
        const shown = pack.warnings.slice(0, 2).join("; ") + (pack.problems > 2 ? "; …" : "");
        return pack.problems === 1 ? qsTr("1 problem at import: %1").arg(shown)
                                   : qsTr("%1 problems at import: %2").arg(pack.problems).arg(shown);
    }

    // What the pack's measured level does, whether its sounds clip, and the user's Level.
    function packLevelNote(pack) {
        const notes = [];
        if (pack && pack.measured) {
            notes.push(Math.abs(pack.gainDb) < 0.05
                ? qsTr("Played as recorded: as loud as the built-in sounds.")
                : pack.gainDb < 0
                    ? qsTr("Played %1 dB quieter than recorded, as loud as the built-in sounds.").arg(page.decibels(pack.gainDb))
                    : qsTr("Played %1 dB louder than recorded, as loud as the built-in sounds.").arg(page.decibels(pack.gainDb)));
        }
        if (pack && pack.clippedFiles > 0)
            notes.push(qsTr("Its recordings clip, so it is never played louder than recorded."));
        const level = KivoSettings.typingPackLevel;
        notes.push(Math.abs(level) < 0.05 ? qsTr("Level: 0 dB.")
            : level > 0 ? qsTr("Level: %1 dB louder.").arg(page.decibels(level))
                        : qsTr("Level: %1 dB quieter.").arg(page.decibels(level)));
        return notes.join(" ");
    }

    // Plays the first ordinary-key variant of the profile option `profile` at the typing volume.
    function preview(profile) {
        if (profile)
            KivoSettings.previewSample(profile.previewSample, "typing", KivoSettings.typingVolume);
    }

    FormSection {
        ToggleRow {
            objectName: "typingEnabled"
            title: qsTr("Typing sounds")
            checked: KivoSettings.typingEnabled
            onToggled: (on) => KivoSettings.typingEnabled = on
        }
    }

    FormSection {
        title: qsTr("Keyboard profile")

        PickerRow {
            id: profilePicker
            objectName: "typingProfile"
            title: qsTr("Profile")
            options: KivoSettings.typingProfileOptions
            value: KivoSettings.typingProfile
            onPicked: (profile) => {
                KivoSettings.typingProfile = profile;
                page.preview(profilePicker.options[profilePicker.indexOf(profile)]);
            }
        }
        Caption {
            objectName: "profileCaption"
            text: profilePicker.selected ? profilePicker.selected.subtitle : ""
        }
        ButtonRow {
            PushButton {
                objectName: "previewTyping"
                text: qsTr("Preview Typing")
                onClicked: page.preview(profilePicker.selected)
            }
        }
    }

    FormSection {
        title: qsTr("Volume")

        SliderRow {
            objectName: "typingVolume"
            accessibleName: qsTr("Volume")
            value: KivoSettings.typingVolume
            onMoved: (level) => KivoSettings.typingVolume = level
        }
    }

    FormSection {
        ToggleRow {
            objectName: "typingHaptics"
            title: qsTr("Typing haptics")
            checked: KivoSettings.typingHaptics
            onToggled: (on) => KivoSettings.typingHaptics = on
        }
        NoHapticTouchpadCaption {
            objectName: "typingHapticsNoTouchpad"
        }
        Caption {
            objectName: "typingHapticsCaption"
            text: qsTr("Keyboards have no haptics — there's no actuator under the keys and no API for one. This pulses the touchpad on each key press instead (if it has a haptic actuator), so you'll only feel it if a finger is resting on the touchpad while you type. Off by default for that reason.")
        }
        ToggleRow {
            objectName: "typingRepeat"
            title: qsTr("Play sound on key repeat (hold)")
            checked: KivoSettings.typingRepeat
            onToggled: (on) => KivoSettings.typingRepeat = on
        }
        ToggleRow {
            id: releaseToggle
            objectName: "keyReleaseSounds"
            title: qsTr("Key release sounds")
            // A pack without release sounds has nothing to play on release.
            enabled: page.playingPackOption === null || page.playingPackOption.releaseSounds
            checked: page.releasesPlay && enabled
            onToggled: (on) => KivoSettings.keyReleaseSounds = on ? "on" : "off"
        }
        Caption {
            objectName: "keyReleaseSoundsCaption"
            text: releaseToggle.enabled
                ? qsTr("A key sounds again as it comes back up. On by default for sound packs that have release sounds, off for the built-in profiles.")
                : qsTr("“%1” has no release sounds.").arg(page.playingPackOption.text)
        }
        PickerRow {
            id: variationPicker
            objectName: "typingVariation"
            title: qsTr("Variation")
            options: KivoSettings.typingVariationOptions
            value: KivoSettings.typingVariation
            onPicked: (variation) => KivoSettings.typingVariation = variation
        }
        Caption {
            objectName: "typingVariationCaption"
            text: qsTr("Each key keeps a pitch and level of its own, and every press strays from it a little. Automatic follows a sound pack that asks for it; the built-in profiles play as recorded.")
        }
    }

    // Only while the keyboards cannot be read: where typing already sounds (an X11 session, or
    // the grant in place) there is nothing to set up.
    FormSection {
        objectName: "keyboardAccessSection"
        visible: KivoSettings.keyboardAccessMissing

        Caption {
            objectName: "keyboardAccessCaption"
            text: qsTr("Typing sounds need keyboard access, and Kivo cannot read the keyboards yet. It is read access, approved once by an administrator, separate from the mouse and touchpad access.")
        }
        ButtonRow {
            PushButton {
                objectName: "openInputMonitoringSettings"
                text: qsTr("Set Up Keyboard Access…")
                onClicked: KivoSettings.openInputMonitoringSettings()
            }
        }
    }

    FormSection {
        title: qsTr("Sound pack")

        PickerRow {
            id: packPicker
            objectName: "typingPack"
            title: qsTr("Pack")
            options: page.packOptions
            value: page.playingPack
            onPicked: (packId) => KivoSettings.typingPack = packId
        }
        Caption {
            objectName: "typingPackDetails"
            visible: text !== ""
            text: page.packDetails(packPicker.selected)
        }
        Caption {
            objectName: "typingPackProblems"
            visible: text !== ""
            text: page.packProblems(page.playingPackOption)
        }
        SliderRow {
            objectName: "typingPackLevel"
            visible: page.playingPackOption !== null
            title: qsTr("Level")
            accessibleName: qsTr("Level")
            from: -12
            to: 12
            stepSize: 0.5
            value: KivoSettings.typingPackLevel
            onMoved: (level) => KivoSettings.typingPackLevel = level
        }
        Caption {
            objectName: "typingPackLevelCaption"
            visible: page.playingPackOption !== null
            text: page.packLevelNote(page.playingPackOption)
        }
        Caption {
            objectName: "typingPackCaption"
            text: page.packMessage !== "" ? page.packMessage
                : qsTr("A keyboard sound pack plays its own key sounds instead of the profile's. Import a pack as a .zip, or choose the config.json or profile.yaml inside its folder — or one of its WAV files, for a folder of WAV files named by scan code.")
        }
        ButtonRow {
            PushButton {
                objectName: "importPack"
                text: qsTr("Import…")
                enabled: !KivoSettings.packImporting
                onClicked: KivoSettings.chooseAndImportPack(page.Window.window)
            }
            PushButton {
                objectName: "removePack"
                text: qsTr("Remove")
                enabled: page.playingPack !== ""
                onClicked: page.removePack()
            }
        }
    }
}
