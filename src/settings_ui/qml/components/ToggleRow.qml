import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A titled switch bound to one Bool setting: shows `checked`, reports the user's flips through
// toggled(). Clicking the title flips it too. Usage:
//   ToggleRow { title: qsTr("Scroll sounds"); checked: KivoSettings.scrollEnabled
//               onToggled: (on) => KivoSettings.scrollEnabled = on }
RowLayout {
    id: row

    property string title
    property bool checked
    readonly property alias control: toggle

    signal toggled(bool checked)

    Layout.fillWidth: true
    spacing: 12

    Label {
        Layout.fillWidth: true
        text: row.title
        wrapMode: Text.Wrap
        TapHandler {
            enabled: toggle.enabled
            onTapped: {
                toggle.toggle();
                row.toggled(toggle.checked);
            }
        }
    }

    Switch {
        id: toggle
        checked: row.checked
        Accessible.name: row.title
        onToggled: row.toggled(checked)
    }
}
