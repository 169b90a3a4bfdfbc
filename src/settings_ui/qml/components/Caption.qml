import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo.SettingsUi

// An explanatory note or the one-line description under a picker, in a section's box: smaller
// text in the box's secondary colour, wrapped to the width.
Label {
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    font.pointSize: Math.max(7, Application.font.pointSize - 1.5)
    color: Colors.secondaryBoxText(palette, enabled)
}
