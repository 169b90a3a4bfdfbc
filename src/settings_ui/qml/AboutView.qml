pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// The About window's content, 380 × 470: logo, name and version, who makes Kivo, the
// developers and the two web links, and a footer line.
Control {
    id: about

    signal closeRequested()

    implicitWidth: 380
    implicitHeight: 470
    padding: 0
    topPadding: 30
    bottomPadding: 22

    readonly property color text: Colors.windowText(palette)
    readonly property color secondary: Colors.secondaryWindowText(palette, true)
    readonly property real captionSize: Math.max(7, Application.font.pointSize - 1.5)

    background: WindowBackground {}

    contentItem: ColumnLayout {
        spacing: 16

        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 88
            implicitHeight: 88

            Image {
                objectName: "logo"
                anchors.centerIn: parent
                width: 120
                height: 120
                source: "image://kivo/logo"
                sourceSize.width: width * Screen.devicePixelRatio
                sourceSize.height: height * Screen.devicePixelRatio
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Kivo logo")
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 3

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Kivo"
                font.pointSize: 26
                font.weight: Font.DemiBold
                color: about.text
            }
            Label {
                objectName: "versionLine"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Version %1").arg(AboutContent.versionText)
                font.pointSize: about.captionSize
                color: about.secondary
            }
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Developed and maintained by")
            font.pointSize: about.captionSize
            color: about.secondary
        }

        Label {
            objectName: "maker"
            Layout.alignment: Qt.AlignHCenter
            text: AboutContent.maker
            font.pointSize: Application.font.pointSize + 4
            font.weight: Font.DemiBold
            color: about.text
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 48
            Layout.rightMargin: 48
            implicitHeight: 1
            color: Colors.separator(about.palette)
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 34
            Layout.rightMargin: 34
            columns: 2
            columnSpacing: 12
            rowSpacing: 10

            Label {
                Layout.preferredWidth: 88
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                text: qsTr("Developers")
                font.pointSize: about.captionSize
                color: about.secondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                spacing: 2
                Repeater {
                    model: AboutContent.developers
                    Label {
                        required property string modelData
                        text: modelData
                        color: about.text
                    }
                }
            }

            Label {
                Layout.preferredWidth: 88
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                text: qsTr("Website")
                font.pointSize: about.captionSize
                color: about.secondary
            }
            LinkRow {
                objectName: "makerLink"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                link: AboutContent.makerSite
            }

            Label {
                Layout.preferredWidth: 88
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                text: "Kivo"
                font.pointSize: about.captionSize
                color: about.secondary
            }
            LinkRow {
                objectName: "productLink"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                link: AboutContent.productSite
            }
        }

        Item {
            Layout.fillHeight: true
        }

        Label {
            objectName: "footer"
            Layout.alignment: Qt.AlignHCenter
            text: AboutContent.footer
            font.pointSize: Math.max(6, Application.font.pointSize - 2.5)
            color: about.secondary
        }
    }

    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: about.closeRequested()
    }
}
