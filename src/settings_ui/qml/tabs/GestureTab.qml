import QtQuick
import Kivo.SettingsUi

// The swooshes of three-finger swipes: on/off, theme, volume, a preview per swipe direction and
// the gesture haptics, with a note on which swipes are heard.
FormPage {
    id: page
    objectName: "gestureTab"

    // Plays `name` (one of the selected theme's four swooshes) at the gesture volume.
    function preview(name) {
        KivoSettings.previewSample(name, "gesture", KivoSettings.gestureVolume);
    }

    FormSection {
        ToggleRow {
            objectName: "gestureEnabled"
            title: qsTr("Touchpad gesture sounds")
            checked: KivoSettings.gestureEnabled
            onToggled: (on) => KivoSettings.gestureEnabled = on
        }
    }

    FormSection {
        title: qsTr("Theme")

        PickerRow {
            id: themePicker
            objectName: "gestureTheme"
            title: qsTr("Theme")
            options: KivoSettings.gestureThemeOptions
            value: KivoSettings.gestureTheme
            onPicked: (theme) => {
                KivoSettings.gestureTheme = theme;
                page.preview(themePicker.options[themePicker.indexOf(theme)].rightSample);
            }
        }
        Caption {
            objectName: "gestureThemeCaption"
            text: themePicker.selected ? themePicker.selected.subtitle : ""
        }
    }

    FormSection {
        title: qsTr("Volume")

        SliderRow {
            objectName: "gestureVolume"
            accessibleName: qsTr("Volume")
            value: KivoSettings.gestureVolume
            onMoved: (level) => KivoSettings.gestureVolume = level
        }
    }

    FormSection {
        title: qsTr("Preview")

        ButtonRow {
            PushButton {
                objectName: "leftButton"
                text: qsTr("← Left")
                onClicked: page.preview(themePicker.selected.leftSample)
            }
            PushButton {
                objectName: "rightButton"
                text: qsTr("Right →")
                onClicked: page.preview(themePicker.selected.rightSample)
            }
            PushButton {
                objectName: "upButton"
                text: qsTr("↑ Up")
                onClicked: page.preview(themePicker.selected.upSample)
            }
            PushButton {
                objectName: "downButton"
                text: qsTr("↓ Down")
                onClicked: page.preview(themePicker.selected.downSample)
            }
        }
    }

    FormSection {
        ToggleRow {
            objectName: "gestureHaptics"
            title: qsTr("Gesture haptics")
            checked: KivoSettings.gestureHaptics
            onToggled: (on) => KivoSettings.gestureHaptics = on
        }
        NoHapticTouchpadCaption {
            objectName: "gestureHapticsNoTouchpad"
        }
    }

    FormSection {
        Caption {
            objectName: "gestureCaption"
            text: qsTr("Fires on three-finger swipe-between-pages gestures. Kivo reads the touchpad directly, so it also sees the three-finger swipes your desktop uses, such as switching workspaces or opening the overview.")
        }
    }
}
