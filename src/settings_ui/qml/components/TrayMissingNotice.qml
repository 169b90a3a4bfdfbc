import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// The notice shown above the tabs when the desktop shows no tray at all: Kivo keeps running,
// and this says how to get a tray for its icon. Without a tray there is no menu to quit from,
// so it also offers Quit. "Dismiss" emits dismissed(), "Quit Kivo" quitRequested().
Pane {
    id: notice

    signal dismissed()
    signal quitRequested()

    padding: 10
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title.text
    Accessible.description: body.text
    background: Rectangle {
        radius: 6
        color: Colors.notice(notice.palette)
        border.color: Colors.noticeBorder(notice.palette)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        Label {
            id: title
            objectName: "trayNoticeTitle"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.bold: true
            color: Colors.windowText(notice.palette)
            text: qsTr("This desktop shows no tray")
        }
        Label {
            id: body
            objectName: "trayNoticeText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pointSize: Math.max(7, Application.font.pointSize - 1)
            color: Colors.windowText(notice.palette)
            text: qsTr("Kivo keeps running without its tray icon. On GNOME, install and turn on the AppIndicator and KStatusNotifierItem Support extension; on other desktops, add a system tray or status notifier applet to the panel: the icon shows there as soon as it is up. Until then, start Kivo again to open this window; Quit Kivo here or \"kivo ctl quit\" ends it.")
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            PushButton {
                objectName: "trayNoticeQuit"
                text: qsTr("Quit Kivo")
                onClicked: notice.quitRequested()
            }
            PushButton {
                objectName: "trayNoticeDismiss"
                text: qsTr("Dismiss")
                onClicked: notice.dismissed()
            }
        }
    }
}
