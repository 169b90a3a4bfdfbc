import QtQuick
import Kivo.SettingsUi

// The scroll detent clicks: whether they sound, their voice and volume, and whether they pulse
// the touchpad. Nothing here is disabled by another setting: the voice and volume stay editable
// while scroll sounds are off, and the haptics switch while the master haptics switch is off.
FormPage {
    id: page
    objectName: "scrollTab"

    FormSection {
        ToggleRow {
            objectName: "scrollEnabled"
            title: qsTr("Scroll sounds")
            checked: KivoSettings.scrollEnabled
            onToggled: (on) => KivoSettings.scrollEnabled = on
        }
    }

    FormSection {
        title: qsTr("Voice")

        PickerRow {
            id: voicePicker
            objectName: "voice"
            title: qsTr("Voice")
            options: KivoSettings.voiceOptions
            value: KivoSettings.voice
            onPicked: (voice) => {
                KivoSettings.voice = voice;
                KivoSettings.previewVoice(voice);
            }
        }
        Caption {
            objectName: "voiceCaption"
            text: voicePicker.selected ? voicePicker.selected.subtitle : ""
        }
        ButtonRow {
            PushButton {
                objectName: "previewVoice"
                text: qsTr("Preview Voice")
                onClicked: KivoSettings.previewVoice(KivoSettings.voice)
            }
        }
    }

    FormSection {
        title: qsTr("Volume")

        // The scroll volume; moving it plays nothing.
        SliderRow {
            objectName: "volume"
            accessibleName: qsTr("Volume")
            value: KivoSettings.volume
            onMoved: (level) => KivoSettings.volume = level
        }
    }

    FormSection {
        // Writes the scroll-haptics setting, not the master haptics switch.
        ToggleRow {
            objectName: "scrollHaptics"
            title: qsTr("Scroll haptics")
            checked: KivoSettings.scrollHaptics
            onToggled: (on) => KivoSettings.scrollHaptics = on
        }
        NoHapticTouchpadCaption {
            objectName: "scrollHapticsNoTouchpad"
        }
    }
}
