import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// A titled drop-down over one of KivoSettings' option lists (every case in declaration order).
// Shows `value`; picked(value) fires only when the user chooses a case other than the current
// one — never for the initial value or for changes made elsewhere — so a preview tied to it
// plays once per real choice. `selected` is the current option ({value, text, subtitle, ...}).
// `placeholder`, where given, is shown dimmed while `value` is none of the options.
// Usage:
//   PickerRow { title: qsTr("Voice"); options: KivoSettings.voiceOptions
//               value: KivoSettings.voice
//               onPicked: (v) => { KivoSettings.voice = v; KivoSettings.previewVoice(v) } }
//
// Anchored, not a RowLayout, for the reason ToggleRow gives.
Item {
    id: row

    property string title
    property var options: []
    property var value
    property string placeholder
    readonly property bool placeholderShown: selectedIndex < 0 && placeholder !== ""
    readonly property int selectedIndex: indexOf(value)
    readonly property var selected: selectedIndex >= 0 ? options[selectedIndex] : null
    readonly property alias control: combo

    signal picked(var value)

    function indexOf(v) {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === v)
                return i;
        }
        return -1;
    }

    Layout.fillWidth: true
    implicitWidth: label.implicitWidth + label.anchors.rightMargin + combo.width
    implicitHeight: Math.max(label.implicitHeight, combo.implicitHeight)

    Label {
        id: label
        anchors.left: parent.left
        anchors.right: combo.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        wrapMode: Text.Wrap
        color: Colors.boxText(palette)
    }

    // Wide enough for the longest option (Fusion's own widest-text width clips the last letters).
    FontMetrics {
        id: metrics
        font: combo.font
    }

    function widestText(): real {
        let widest = metrics.advanceWidth(placeholder);
        for (let i = 0; i < options.length; ++i)
            widest = Math.max(widest, metrics.advanceWidth(options[i].text));
        return widest;
    }

    ComboBox {
        id: combo
        model: row.options
        textRole: "text"
        valueRole: "value"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        currentIndex: row.selectedIndex
        displayText: row.placeholderShown ? row.placeholder : currentText
        // A new option list resets the drop-down's index (to the first option, once the user
        // has picked one): bind it to the shown value again.
        onModelChanged: currentIndex = Qt.binding(() => row.selectedIndex)
        width: Math.ceil(row.widestText()) + implicitIndicatorWidth + leftPadding + rightPadding
               + 16
        Accessible.name: row.title
        // A screen reader's press opens the list, as a click does.
        Accessible.onPressAction: if (combo.enabled) combo.popup.open()
        // Enter opens the closed list as Space does. Qt takes Enter only to close the open list
        // with the choice, on its release: so does this, and leaves the open list to Qt.
        Keys.onReleased: (event) => {
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    && !combo.popup.visible) {
                combo.popup.open();
                event.accepted = true;
            }
        }

        // Dimmed through the style's own text colour, so it reads on the style's own fill, light
        // or dark, at 4.5:1 or more.
        Binding {
            target: combo.contentItem
            property: "opacity"
            value: 0.7
            when: row.placeholderShown
        }

        FocusRing {
            target: combo
            shown: combo.visualFocus
        }
        onActivated: (index) => {
            const chosen = row.options[index].value;
            if (chosen !== row.value)
                row.picked(chosen);
        }
    }
}
