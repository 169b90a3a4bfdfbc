import QtQuick
import Kivo.SettingsUi

// The keyboard focus's mark: a 2 px ring just outside `target` (inside it where `gap` is
// negative), shown while the keyboard gave it the focus (`shown`: the control's visualFocus).
// The style's own marks changed a control's outline by well under 3:1 in the light palette, and
// a tab showed none at all.
// Usage: a child of the control, FocusRing { target: button; shown: button.visualFocus }
Rectangle {
    id: ring

    required property Item target
    required property bool shown
    property real gap: 3

    x: target.x - gap - (parent === target ? target.x : 0)
    y: target.y - gap - (parent === target ? target.y : 0)
    width: target.width + 2 * gap
    height: target.height + 2 * gap
    z: 10
    visible: ring.shown && ring.target.enabled
    color: "transparent"
    radius: 4
    border.width: 2
    border.color: Colors.focusRing(ring.palette)
}
