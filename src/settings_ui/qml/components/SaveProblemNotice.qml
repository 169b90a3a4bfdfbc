import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// The notice shown above the tabs while the settings cannot be saved: the changes hold until
// Kivo quits. `problem` is the reason as the log gives it (the file that cannot be written),
// shown below as a detail. It goes away by itself once a save succeeds; it has no dismiss
// button, because dismissing it would save nothing.
Pane {
    id: notice

    property string problem

    padding: 10
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title.text
    Accessible.description: body.text + " " + notice.problem
    background: Rectangle {
        radius: 6
        color: Colors.warning(notice.palette)
        border.color: Colors.warningBorder(notice.palette)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        Label {
            id: title
            objectName: "saveNoticeTitle"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.bold: true
            color: Colors.windowText(notice.palette)
            text: qsTr("Your settings could not be saved")
        }
        Label {
            id: body
            objectName: "saveNoticeText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pointSize: Math.max(7, Application.font.pointSize - 1)
            color: Colors.windowText(notice.palette)
            text: qsTr("Your changes work until Kivo quits, but they are lost then. Kivo tries again with your next change.")
        }
        Label {
            objectName: "saveNoticeDetail"
            Layout.fillWidth: true
            wrapMode: Text.WrapAnywhere
            font.pointSize: Math.max(7, Application.font.pointSize - 1)
            color: Colors.secondaryWindowText(notice.palette, true)
            text: notice.problem
        }
    }
}
