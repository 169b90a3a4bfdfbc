import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// A web link ({address, text, openable} from AboutContent): shows the text; when the address
// parses as an address it is a keyboard-focusable link that opens it in the default browser
// (a click, Space or Enter, a screen reader's press), otherwise plain text that does nothing.
//
// An item, not a button: Qt Quick Controls tell a screen reader that every button is a Button,
// whatever role it is given.
Item {
    id: row

    property var link: ({ address: "", text: "", openable: false })
    readonly property string address: link.address
    readonly property bool openable: link.openable
    readonly property string text: link.text
    readonly property bool hovered: hover.hovered
    // Only the keyboard brings the focus here (a click does not take it).
    readonly property bool visualFocus: activeFocus

    signal clicked()

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    activeFocusOnTab: openable
    Accessible.role: openable ? Accessible.Link : Accessible.StaticText
    Accessible.name: text
    Accessible.focusable: openable
    Accessible.onPressAction: row.activate()

    function activate() {
        if (openable)
            row.clicked();
    }

    onClicked: AboutContent.openLink(address)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                || event.key === Qt.Key_Enter) {
            row.activate();
            event.accepted = true;
        }
    }

    Label {
        id: label
        anchors.fill: parent
        text: row.text
        color: Colors.link(row.palette, row.openable)
        font.underline: row.openable && (row.hovered || row.activeFocus)
        elide: Text.ElideRight
    }

    FocusRing {
        target: row
        shown: row.visualFocus
        gap: 2
    }

    HoverHandler {
        id: hover
        enabled: row.openable
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        enabled: row.openable
        onTapped: row.activate()
    }
}
