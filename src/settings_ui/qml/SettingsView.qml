pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// The settings window's content: six tabs (General, Scroll, Typing, Mouse & Drag, Gestures, Quiet)
// over the window background. Ctrl+Tab and Ctrl+PageDown move to the next tab, Ctrl+Shift+Tab
// and Ctrl+PageUp to the one before; Ctrl+W and Escape ask the window to close
// (closeRequested).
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

    // Each tab is as wide as its label needs, and the width left over is shared out equally:
    // equal fifths cut the longer labels ("Maus & Zieh…") while the short ones had room to
    // spare. Where even the needs do not fit, the bar scrolls rather than cutting a label.
    readonly property real tabPadding: 4
    readonly property var tabNeeds: tabs.map(tab => Math.ceil(Math.max(
        tabMetrics.advanceWidth(tab.title), 22)) + 2 * tabPadding)
    // The width the tab bar needs with every label whole: the window is at least this wide, so
    // a desktop font larger than Qt's own (or a longer translation) widens the window instead of
    // pushing the last tab out of the bar.
    readonly property real tabsWidth: tabNeeds.reduce((sum, need) => sum + need, 0)
        + tabBar.spacing * (tabs.length - 1) + tabBar.leftPadding + tabBar.rightPadding
        + 2 * tabBarMargin
    readonly property real tabBarMargin: 8
    readonly property real tabSlack: Math.max(0, (tabBar.availableWidth - tabNeeds.reduce(
        (sum, need) => sum + need, 0) - tabBar.spacing * (tabs.length - 1)) / tabs.length)

    FontMetrics {
        id: tabMetrics
        font.pointSize: Application.font.pointSize - 1
    }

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
            Layout.leftMargin: view.tabBarMargin
            Layout.rightMargin: view.tabBarMargin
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
                    width: view.tabNeeds[index] + view.tabSlack
                    leftPadding: view.tabPadding
                    rightPadding: view.tabPadding
                    // Icon-over-label tabs: the label a point smaller than the window's text.
                    font: tabMetrics.font
                    icon.name: themed ? modelData.iconName : ""
                    icon.source: themed ? "" : Qt.resolvedUrl(modelData.fallback)
                    icon.color: themed ? "transparent" : palette.buttonText
                    icon.width: 22
                    icon.height: 22
                    Accessible.name: modelData.title
                    Accessible.onPressAction: tabBar.setCurrentIndex(index)
                    Keys.onReturnPressed: tabBar.setCurrentIndex(index)
                    Keys.onEnterPressed: tabBar.setCurrentIndex(index)

                    FocusRing {
                        target: tabButton
                        shown: tabButton.visualFocus
                        gap: -2
                    }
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
        sequences: ["Ctrl+Tab", "Ctrl+PgDown"]
        onActivated: view.step(1)
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Tab", "Ctrl+Backtab", "Ctrl+Shift+Backtab", "Ctrl+PgUp"]
        onActivated: view.step(-1)
    }
    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: view.closeRequested()
    }
}
