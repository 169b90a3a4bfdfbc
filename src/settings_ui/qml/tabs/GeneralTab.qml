import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// General: the two master switches, the haptic style, the haptic tick with its preview, stereo
// placement of the sounds, the update check, restoring the defaults (after a confirmation) and
// two notes.
FormPage {
    id: tab
    objectName: "generalTab"

    // True while the restore confirmation is shown.
    readonly property bool confirmRestore: restoreDialog.visible

    FormSection {
        objectName: "masterSection"
        title: qsTr("Master")

        ToggleRow {
            objectName: "masterEnabled"
            title: qsTr("Interaction sounds")
            checked: KivoSettings.masterEnabled
            onToggled: (on) => KivoSettings.masterEnabled = on
        }
        ToggleRow {
            objectName: "hapticsEnabled"
            title: qsTr("Haptic feedback")
            checked: KivoSettings.hapticsEnabled
            onToggled: (on) => KivoSettings.hapticsEnabled = on
        }
        NoHapticTouchpadCaption {
            objectName: "hapticsEnabledNoTouchpad"
        }
        Caption {
            text: qsTr("Sounds and haptics are fully independent — run either one on its own, both, or neither.")
        }
    }

    FormSection {
        objectName: "hapticsSection"
        title: qsTr("Haptics")

        PickerRow {
            objectName: "hapticPattern"
            title: qsTr("Haptic style")
            enabled: KivoSettings.hapticsEnabled
            options: KivoSettings.hapticPatternOptions
            value: KivoSettings.hapticPattern
            onPicked: (pattern) => KivoSettings.hapticPattern = pattern
        }
        Caption {
            text: qsTr("Each interaction gets a matching feel: a crisp tap for clicks and scroll detents, and motion-coupled taps while swiping or dragging. Requires a touchpad with a haptic actuator.")
        }
    }

    FormSection {
        id: tickSection
        objectName: "hapticTickSection"
        title: qsTr("Haptic tick")
        enabled: KivoSettings.hapticsEnabled

        PickerRow {
            id: tickPicker
            objectName: "hapticTickSound"
            title: qsTr("Tick sound")
            options: KivoSettings.hapticTickSoundOptions
            value: KivoSettings.hapticTickSound
            onPicked: (tick) => {
                KivoSettings.hapticTickSound = tick;
                KivoSettings.previewSample(options[indexOf(tick)].sampleName, "hapticTick",
                                           KivoSettings.hapticTickVolume);
            }
        }
        Caption {
            objectName: "hapticTickSubtitle"
            text: tickPicker.selected ? tickPicker.selected.subtitle : ""
        }
        SliderRow {
            objectName: "hapticTickVolume"
            title: qsTr("Tick volume")
            value: KivoSettings.hapticTickVolume
            onMoved: (volume) => KivoSettings.hapticTickVolume = volume
        }
        PushButton {
            objectName: "previewTick"
            text: qsTr("Preview Tick")
            onClicked: {
                if (tickPicker.selected)
                    KivoSettings.previewSample(tickPicker.selected.sampleName, "hapticTick",
                                               KivoSettings.hapticTickVolume);
            }
        }
        Caption {
            text: qsTr("A soft metallic tick played with each drag and swipe haptic pulse, so the vibration feels like it's making the sound. Layered under the existing drag/swipe audio — this slider affects only the tick, no other category.")
        }
    }

    FormSection {
        objectName: "stereoSection"
        title: qsTr("Stereo")

        ToggleRow {
            objectName: "spatialSound"
            title: qsTr("Spatial sound")
            checked: KivoSettings.spatialSound
            onToggled: (on) => KivoSettings.spatialSound = on
        }
        Caption {
            text: qsTr("Places each sound between the speakers where it happens: keys by their place on the keyboard, clicks and drags where the pointer is, swipes moving in their direction. Best with headphones.")
        }
    }

    FormSection {
        objectName: "actionsSection"

        PushButton {
            objectName: "checkForUpdates"
            text: qsTr("Check for Updates…")
            onClicked: KivoSettings.checkForUpdates()
        }
        PushButton {
            objectName: "restoreDefaults"
            text: qsTr("Restore Default Settings…")
            onClicked: restoreDialog.open()
        }
    }

    FormSection {
        objectName: "notesSection"

        Caption {
            text: qsTr("Hover, notification, and generic button-press sounds aren't included — Kivo hears the input devices, not what happens on screen, so it can't detect those. Scroll, typing, mouse, and drag work across all apps.")
        }
        Caption {
            objectName: "versionCaption"
            text: qsTr("Kivo v%1").arg(KivoSettings.versionText)
        }
    }

    Dialog {
        id: restoreDialog
        objectName: "restoreDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(360, parent ? parent.width - 40 : 360)
        modal: true
        title: qsTr("Restore all settings to their defaults?")

        // The settings Restore Defaults leaves as they are (the table's Kept rows), named in
        // the text below: a choice of the user's own, not a preference with a default.
        readonly property var keptSettings: ["typingPack", "spatialSound", "quietApps"]

        Label {
            objectName: "restoreKept"
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Every switch, volume and sound goes back to how Kivo came. Your sound pack, spatial sound and the rules for applications stay as they are.")
        }

        // Escape and Cancel dismiss it without a change.
        footer: DialogButtonBox {
            PushButton {
                objectName: "confirmRestore"
                text: qsTr("Restore Defaults")
                onClicked: {
                    restoreDialog.close();
                    KivoSettings.restoreDefaults();
                }
            }
            PushButton {
                id: cancelRestore
                objectName: "cancelRestore"
                text: qsTr("Cancel")
                onClicked: restoreDialog.close()
            }
        }

        onOpened: cancelRestore.forceActiveFocus()
    }
}
