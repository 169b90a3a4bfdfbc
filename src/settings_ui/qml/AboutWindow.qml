import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// The About window: 380 × 470, closable, neither resizable nor minimisable, with the settings
// window's background. Its owner (QmlWindow) fixes its size, shorter where the work area is
// (the content then scrolls), and places it. Closing only hides it.
ApplicationWindow {
    id: window
    objectName: "aboutWindow"

    property bool translucent: false

    title: qsTr("About Kivo")
    width: 380
    height: 470
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowCloseButtonHint
    // A transparent colour would give the window an alpha channel: only where it is blended.
    color: translucent ? "transparent" : palette.window
    background: Rectangle {
        color: Colors.windowFill(window.palette, window.translucent)
    }

    onClosing: (close) => {
        close.accepted = false;
        window.hide();
    }

    // The content at its own size; it scrolls where the window had to be shorter.
    Flickable {
        id: scroller
        objectName: "aboutScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, about.implicitHeight)
        interactive: false
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn
                                                             : ScrollBar.AlwaysOff
        }

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: (event) => {
                const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 2;
                scroller.contentY = Math.max(0, Math.min(scroller.contentY - step,
                                                         scroller.contentHeight - scroller.height));
            }
        }

        AboutView {
            id: about
            width: scroller.width
            height: scroller.contentHeight
            focus: true
            onCloseRequested: window.hide()
        }
    }
}
