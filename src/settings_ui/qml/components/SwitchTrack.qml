import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// A switch's indicator: Fusion's track and handle, drawn in the palette's colours with edges
// that stand out from the box by 3:1 (Colors.controlOutline), and the focus ring around the
// track. Usage: Switch { id: toggle; indicator: SwitchTrack { toggle: toggle } }
Rectangle {
    id: track
    objectName: "switchTrack"

    required property Switch toggle
    readonly property real handleX: Math.max(0, Math.min(width - handle.width,
                                                         toggle.visualPosition * width
                                                         - handle.width / 2))

    // On whole pixels: an edge between two rows is drawn blurred, half as strong.
    x: Math.round(toggle.leftPadding + (toggle.availableWidth - width) / 2)
    y: Math.round(toggle.topPadding + (toggle.availableHeight - height) / 2)
    implicitWidth: 40
    implicitHeight: 16
    radius: 2
    color: Colors.controlTrack(toggle.palette)
    border.color: Colors.controlOutline(toggle.palette)

    Rectangle {
        width: track.handleX + handle.width
        height: track.height
        radius: 2
        visible: track.toggle.checked
        color: Colors.controlOn(track.toggle.palette)
        border.color: Colors.controlOnOutline(track.toggle.palette)
    }

    Rectangle {
        id: handle
        x: track.handleX
        width: 20
        height: track.height
        radius: 2
        color: Colors.handle(track.toggle.palette)
        border.color: Colors.controlOutline(track.toggle.palette)
    }

    FocusRing {
        target: track
        shown: track.toggle.visualFocus
    }
}
