import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// A continuous slider (0…1 unless `from` and `to` say otherwise; `stepSize` 0 is stepless)
// bound to one Double setting, with an optional title on its left ("Tick volume"). Where the
// section header is its label, leave `title` empty and give `accessibleName`. moved(value) fires continuously while the user drags; nothing plays. The
// settings save a drag at most every 300 ms; letting go saves its last value at once.
// Usage:
//   SliderRow { accessibleName: qsTr("Volume"); value: KivoSettings.volume
//               onMoved: (v) => KivoSettings.volume = v }
RowLayout {
    id: row

    property string title: ""
    property string accessibleName: title
    property real value
    property real from: 0.0
    property real to: 1.0
    property real stepSize: 0
    readonly property alias control: slider

    signal moved(real value)

    // A keyboard's or a screen reader's step (a tenth), saved at once as a drag's end is.
    function step(up: bool) {
        if (up)
            slider.increase();
        else
            slider.decrease();
        row.moved(slider.value);
        KivoSettings.finishDrag();
    }

    Layout.fillWidth: true
    spacing: 12

    Label {
        visible: row.title !== ""
        text: row.title
        color: Colors.boxText(palette)
    }

    Slider {
        id: slider
        Layout.fillWidth: true
        from: row.from
        to: row.to
        stepSize: row.stepSize
        live: true
        value: row.value
        Accessible.name: row.accessibleName
        // Qt's own answer steps by stepSize, which is 0 here: nothing moved.
        Accessible.onIncreaseAction: if (slider.enabled) row.step(true)
        Accessible.onDecreaseAction: if (slider.enabled) row.step(false)
        // Up and Down step it too, as Right and Left do (Qt takes only those on a horizontal one).
        Keys.onUpPressed: row.step(true)
        Keys.onDownPressed: row.step(false)
        onMoved: row.moved(value)
        onPressedChanged: if (!pressed) KivoSettings.finishDrag()

        // Fusion's groove, in the palette's colours with an edge that stands out from the box.
        background: Rectangle {
            objectName: "sliderGroove"
            // On whole pixels: an edge between two rows is drawn blurred, half as strong.
            x: Math.round(slider.leftPadding)
            y: Math.round(slider.topPadding + (slider.availableHeight - height) / 2)
            implicitWidth: 160
            implicitHeight: 6
            width: slider.availableWidth
            height: implicitHeight
            radius: 2
            color: Colors.controlTrack(slider.palette)
            border.color: Colors.controlOutline(slider.palette)

            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Colors.controlOn(slider.palette)
                border.color: Colors.controlOnOutline(slider.palette)
            }
        }

        FocusRing {
            target: slider
            shown: slider.visualFocus
        }
    }
}
