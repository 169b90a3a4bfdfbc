import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// A group of rows in a rounded box, with an optional header above it. Disabling the section
// disables every control in it.
ColumnLayout {
    id: section

    property string title: ""
    default property alias rows: rowColumn.data

    Layout.fillWidth: true
    spacing: 6

    Label {
        id: header
        visible: section.title !== ""
        text: section.title
        leftPadding: 4
        font.weight: Font.DemiBold
        color: Colors.windowText(palette)
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight + 20
        radius: 8
        color: Colors.box(header.palette)
        border.width: 1
        border.color: Colors.boxBorder(header.palette)

        ColumnLayout {
            id: rowColumn
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8
        }
    }
}
