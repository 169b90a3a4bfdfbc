import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// A push button a screen reader can press: named after its text, and its press action does
// what a click does (Qt Quick Controls 6.4 leave a button's press action unanswered); Space and
// Enter press it.
// Usage: PushButton { text: qsTr("Preview Voice"); onClicked: ... }
Button {
    id: button

    Accessible.name: text.replace("&&", "&")
    Accessible.onPressAction: if (button.enabled) button.clicked()
    // Enter as Space (Qt's button takes only Space).
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    FocusRing {
        target: button
        shown: button.visualFocus
    }
}
