import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// A titled switch bound to one Bool setting: shows `checked`, reports the user's flips through
// toggled(). Clicking the title flips it too. Usage:
//   ToggleRow { title: qsTr("Scroll sounds"); checked: KivoSettings.scrollEnabled
//               onToggled: (on) => KivoSettings.scrollEnabled = on }
//
// Anchored, not a RowLayout: a row layout inside the section's column layout is not arranged
// again when its wrapping title grows shorter as the window hands out its width (Qt 6.4), so
// the switch stayed where the first, zero-width pass had put it, below its row (the German
// General tab opened with its master switches beside the next section's header).
Item {
    id: row

    property string title
    property bool checked
    readonly property alias control: toggle

    signal toggled(bool checked)

    // What a click on the switch or its title does.
    function flip() {
        toggle.toggle();
        row.toggled(toggle.checked);
    }

    Layout.fillWidth: true
    implicitWidth: label.implicitWidth + label.anchors.rightMargin + toggle.implicitWidth
    implicitHeight: Math.max(label.implicitHeight, toggle.implicitHeight)

    Label {
        id: label
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        wrapMode: Text.Wrap
        color: Colors.boxText(palette)
        TapHandler {
            enabled: toggle.enabled
            onTapped: row.flip()
        }
    }

    Switch {
        id: toggle
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: row.checked
        Accessible.name: row.title
        // A screen reader's toggle or press: Qt's own answer sets `checked` and says nothing,
        // so the setting stayed as it was.
        Accessible.onToggleAction: if (toggle.enabled) row.flip()
        Accessible.onPressAction: if (toggle.enabled) row.flip()
        // Enter as Space (Qt's switch takes only Space).
        Keys.onReturnPressed: row.flip()
        Keys.onEnterPressed: row.flip()
        onToggled: row.toggled(checked)

        indicator: SwitchTrack {
            toggle: toggle
        }
    }
}
