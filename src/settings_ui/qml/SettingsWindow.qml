import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// The settings window: title "Kivo", a fixed 440 × 560 content area, closable and
// minimisable but not resizable. Closing only hides it; the next opening shows the same window
// with the tab and scroll positions it had. `translucent` and `blurred` are set by the window's
// owner before the first showing (WindowBackdrop.h).
ApplicationWindow {
    id: window

    property bool translucent: false
    property bool blurred: false
    property alias view: settingsView

    title: "Kivo"
    width: 440
    height: 560
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint
    // A transparent colour would give the window an alpha channel: only where it is blended.
    color: translucent ? "transparent" : palette.window
    background: Rectangle {
        color: window.translucent
               ? Qt.rgba(window.palette.window.r, window.palette.window.g,
                         window.palette.window.b, window.blurred ? 0.78 : 0.93)
               : window.palette.window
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
