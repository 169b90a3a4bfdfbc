import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An explanatory note or the one-line description under a picker: smaller text in the
// secondary colour (the window text blended towards the window colour), wrapped to the width.
Label {
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    font.pointSize: Math.max(7, Application.font.pointSize - 1.5)
    color: Qt.tint(palette.window, Qt.rgba(palette.windowText.r, palette.windowText.g,
                                           palette.windowText.b, enabled ? 0.62 : 0.36))
}
