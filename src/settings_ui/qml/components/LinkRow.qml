import QtQuick
import QtQuick.Controls
import Kivo.SettingsUi

// A web link ({address, text, openable} from AboutContent): shows the text; when the address
// parses as an address it is a keyboard-focusable link that opens it in the default browser,
// otherwise plain text that does nothing.
AbstractButton {
    id: row

    property var link: ({ address: "", text: "", openable: false })
    readonly property string address: link.address
    readonly property bool openable: link.openable

    text: link.text
    focusPolicy: openable ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: openable
    padding: 0
    Accessible.role: openable ? Accessible.Link : Accessible.StaticText
    Accessible.name: text

    contentItem: Label {
        text: row.text
        color: Colors.link(row.palette, row.openable)
        font.underline: row.openable && (row.hovered || row.visualFocus)
        elide: Text.ElideRight
    }

    HoverHandler {
        enabled: row.openable
        cursorShape: Qt.PointingHandCursor
    }

    onClicked: {
        if (openable)
            AboutContent.openLink(address);
    }
}
