import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// The settings window's content: six tabs (General, Scroll, Typing, Mouse & Drag, Gestures, Quiet)
// over the window background. Ctrl+Tab and Ctrl+Shift+Tab move between the tabs; Ctrl+W and
// Escape ask the window to close (closeRequested).
Item {
    id: view

    property alias currentIndex: tabBar.currentIndex
    readonly property int count: tabBar.count

    signal closeRequested()

    // Icon names from the freedesktop naming scheme; the bundled symbol stands in where the
    // desktop's icon theme has none.
    readonly property var tabs: [
        { title: qsTr("General"), iconName: "preferences-system", fallback: "../icons/general.svg" },
        { title: qsTr("Scroll"), iconName: "input-touchpad", fallback: "../icons/scroll.svg" },
        { title: qsTr("Typing"), iconName: "input-keyboard", fallback: "../icons/typing.svg" },
        { title: qsTr("Mouse & Drag"), iconName: "input-mouse", fallback: "../icons/mouse.svg" },
        { title: qsTr("Gestures"), iconName: "input-tablet", fallback: "../icons/gestures.svg" },
        { title: qsTr("Quiet"), iconName: "audio-volume-muted", fallback: "../icons/quiet.svg" }
    ]

    function step(delta: int) {
        tabBar.currentIndex = (tabBar.currentIndex + delta + tabBar.count) % tabBar.count;
    }

    WindowBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabBar
            objectName: "tabBar"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            background: Item {}

            Repeater {
                model: view.tabs

                TabButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    readonly property bool themed: KivoSettings.hasThemeIcon(modelData.iconName)

                    objectName: "tab" + index
                    // A lone "&" would mark a mnemonic ("Mouse & Drag").
                    text: modelData.title.replace("&", "&&")
                    display: AbstractButton.TextUnderIcon
                    leftPadding: 2
                    rightPadding: 2
                    // Icon-over-label tabs: a point smaller, so "Mouse & Drag" fits its fifth.
                    font.pointSize: Application.font.pointSize - 1
                    icon.name: themed ? modelData.iconName : ""
                    icon.source: themed ? "" : Qt.resolvedUrl(modelData.fallback)
                    icon.color: themed ? "transparent" : palette.buttonText
                    icon.width: 22
                    icon.height: 22
                    Accessible.name: modelData.title
                }
            }
        }

        TrayMissingNotice {
            objectName: "trayNotice"
            visible: KivoSettings.trayNoticeVisible
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 4
            onDismissed: KivoSettings.dismissTrayNotice()
            onQuitRequested: KivoSettings.quit()
        }

        SaveProblemNotice {
            objectName: "saveNotice"
            visible: KivoSettings.saveProblem !== ""
            problem: KivoSettings.saveProblem
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 4
        }

        StackLayout {
            id: stack
            objectName: "tabStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabBar.currentIndex

            GeneralTab {}
            ScrollTab {}
            TypingTab {}
            MouseTab {}
            GestureTab {}
            QuietTab {}
        }
    }

    Shortcut {
        sequences: ["Ctrl+Tab"]
        onActivated: view.step(1)
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Tab", "Ctrl+Backtab", "Ctrl+Shift+Backtab"]
        onActivated: view.step(-1)
    }
    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: view.closeRequested()
    }
}
