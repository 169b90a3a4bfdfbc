import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// The About window: 380 × 470, closable, neither resizable nor minimisable, translucent like
// the settings window. Closing only hides it.
ApplicationWindow {
    id: window

    property bool translucent: false
    property bool blurred: false

    title: qsTr("About Kivo")
    width: 380
    height: 470
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowCloseButtonHint
    // A transparent colour would give the window an alpha channel: only where it is blended.
    color: translucent ? "transparent" : palette.window
    background: Rectangle {
        color: window.translucent
               ? Qt.rgba(window.palette.window.r, window.palette.window.g,
                         window.palette.window.b, window.blurred ? 0.78 : 0.93)
               : window.palette.window
    }

    onClosing: (close) => {
        close.accepted = false;
        window.hide();
    }

    AboutView {
        anchors.fill: parent
        focus: true
        onCloseRequested: window.hide()
    }
}
