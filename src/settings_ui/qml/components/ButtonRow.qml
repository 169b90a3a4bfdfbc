import QtQuick
import QtQuick.Layouts

// Buttons side by side, left-aligned, vertically centred, default spacing.
RowLayout {
    Layout.fillWidth: true
}
