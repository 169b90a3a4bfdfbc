import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// The settings window: title "Kivo Settings", a fixed 440 × 560 content area (wider where the
// tabs' labels need it: a desktop font larger than Qt's own), closable and minimisable but not
// resizable. Its owner (QmlWindow) fixes its size, shorter where the work
// area is (the tabs then scroll), and places it in the work area. Closing only hides it; the
// next opening shows the same window with the tab and scroll positions it had. `translucent`
// is set by the owner before the first showing (WindowBackdrop.h).
ApplicationWindow {
    id: window
    objectName: "settingsWindow"

    property bool translucent: false
    property alias view: settingsView

    title: qsTr("Kivo Settings")
    width: Math.max(440, Math.ceil(settingsView.tabsWidth))
    height: 560
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint
    // A transparent colour would give the window an alpha channel: only where it is blended.
    color: translucent ? "transparent" : palette.window
    background: Rectangle {
        color: Colors.windowFill(window.palette, window.translucent)
    }

    // Closing by the user (the title bar, Ctrl+W, Escape) only hides the window, and ends the
    // no-tray notice: it is said once.
    function closeByUser() {
        KivoSettings.dismissTrayNotice();
        window.hide();
    }

    onClosing: (close) => {
        close.accepted = false;
        window.closeByUser();
    }

    SettingsView {
        id: settingsView
        anchors.fill: parent
        focus: true
        onCloseRequested: window.closeByUser()
    }
}
