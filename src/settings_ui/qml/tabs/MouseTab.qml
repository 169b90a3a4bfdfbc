import QtQuick
import Kivo.SettingsUi

// Mouse button clicks (theme, volume, haptics) and the drag sounds (on/off, volume, haptics),
// with a button per sound that previews it. The previews play whatever the on/off switches
// say; the looping drag ambience itself is not previewed.
FormPage {
    id: page
    objectName: "mouseTab"

    function previewMouse(name) {
        KivoSettings.previewSample(name, "mouse", KivoSettings.mouseVolume);
    }
    function previewDrag(name) {
        KivoSettings.previewSample(name, "drag", KivoSettings.dragVolume);
    }

    FormSection {
        title: qsTr("Mouse clicks")

        ToggleRow {
            objectName: "mouseEnabled"
            title: qsTr("Mouse sounds")
            checked: KivoSettings.mouseEnabled
            onToggled: (on) => KivoSettings.mouseEnabled = on
        }
        PickerRow {
            id: themePicker
            objectName: "mouseTheme"
            title: qsTr("Theme")
            options: KivoSettings.mouseThemeOptions
            value: KivoSettings.mouseTheme
            onPicked: (theme) => {
                KivoSettings.mouseTheme = theme;
                page.previewMouse(themePicker.options[themePicker.indexOf(theme)].previewSample);
            }
        }
        Caption {
            objectName: "mouseThemeCaption"
            text: themePicker.selected ? themePicker.selected.subtitle : ""
        }
        SliderRow {
            objectName: "mouseVolume"
            title: qsTr("Volume")
            value: KivoSettings.mouseVolume
            onMoved: (level) => KivoSettings.mouseVolume = level
        }
        ButtonRow {
            PushButton {
                objectName: "clickButton"
                text: qsTr("Click")
                // A random one of the theme's two click variants on each press.
                onClicked: page.previewMouse(KivoSettings.mouseClickSample(KivoSettings.mouseTheme))
            }
            PushButton {
                objectName: "doubleClickButton"
                text: qsTr("Double")
                onClicked: page.previewMouse(themePicker.selected.doubleClickSample)
            }
            PushButton {
                objectName: "rightClickButton"
                text: qsTr("Right")
                onClicked: page.previewMouse(themePicker.selected.rightClickSample)
            }
        }
        ToggleRow {
            objectName: "mouseHaptics"
            title: qsTr("Mouse haptics")
            checked: KivoSettings.mouseHaptics
            onToggled: (on) => KivoSettings.mouseHaptics = on
        }
        NoHapticTouchpadCaption {
            objectName: "mouseHapticsNoTouchpad"
        }
    }

    FormSection {
        title: qsTr("Drag")

        ToggleRow {
            objectName: "dragEnabled"
            title: qsTr("Drag sounds")
            checked: KivoSettings.dragEnabled
            onToggled: (on) => KivoSettings.dragEnabled = on
        }
        SliderRow {
            objectName: "dragVolume"
            title: qsTr("Volume")
            value: KivoSettings.dragVolume
            onMoved: (level) => KivoSettings.dragVolume = level
        }
        ButtonRow {
            PushButton {
                objectName: "dragStartButton"
                text: qsTr("Drag start")
                onClicked: page.previewDrag(KivoSettings.dragStartSample)
            }
            PushButton {
                objectName: "dropButton"
                text: qsTr("Drop")
                onClicked: page.previewDrag(KivoSettings.dragDropSample)
            }
        }
        ToggleRow {
            objectName: "dragHaptics"
            title: qsTr("Drag haptics")
            checked: KivoSettings.dragHaptics
            onToggled: (on) => KivoSettings.dragHaptics = on
        }
        NoHapticTouchpadCaption {
            objectName: "dragHapticsNoTouchpad"
        }
        Caption {
            objectName: "dragCaption"
            text: qsTr("Dragging plays a smooth continuous ambience (no repeated ticks) that fades out with a soft drop on release.")
        }
    }
}
