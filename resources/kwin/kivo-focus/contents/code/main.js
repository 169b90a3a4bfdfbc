// Tells Kivo (io.kivo.Kivo on the session bus) which window has the keyboard focus and whether it
// is full screen: on every activation and every full-screen change of the active window. Kivo
// takes these calls only from KWin's own bus connection, which is the one callDBus uses.
// Nothing else is sent: no title, no content, only the application's names.
"use strict";

var watched = null;

function report(client) {
    var applicationId = "";
    var windowClass = "";
    var fullScreen = false;
    if (client && !client.desktopWindow && !client.dock) {
        applicationId = client.desktopFileName ? String(client.desktopFileName) : "";
        windowClass = client.resourceClass ? String(client.resourceClass) : "";
        fullScreen = client.fullScreen === true;
    }
    callDBus("io.kivo.Kivo", "/io/kivo/Kivo", "io.kivo.Kivo", "FocusChanged", applicationId,
             windowClass, fullScreen);
}

function fullScreenChanged() {
    report(watched);
}

function activated(client) {
    if (watched) {
        watched.fullScreenChanged.disconnect(fullScreenChanged);
    }
    watched = client || null;
    if (watched) {
        watched.fullScreenChanged.connect(fullScreenChanged);
    }
    report(watched);
}

workspace.clientActivated.connect(activated);
activated(workspace.activeClient);
