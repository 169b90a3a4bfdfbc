import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One tab's content: a column of FormSections that scrolls when it is taller than the window.
// The mouse wheel and the scroll bar scroll it; dragging its background moves the window (so
// it does not flick), and moving the keyboard focus scrolls the focused control into view.
Flickable {
    id: page

    default property alias sections: column.data
    readonly property int margin: 16

    interactive: false
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * margin
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        // Shown whenever there is more below: a window shortened to fit a small work area must
        // show that it scrolls.
        policy: page.contentHeight > page.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    function scrollTo(y: real) {
        contentY = Math.max(0, Math.min(y, contentHeight - height));
    }

    // Brings `item` (a descendant) fully into view, with a little room around it.
    function reveal(item: Item) {
        const top = item.mapToItem(page.contentItem, 0, 0).y;
        const bottom = top + item.height;
        if (top - margin < contentY)
            scrollTo(top - margin);
        else if (bottom + margin > contentY + height)
            scrollTo(bottom + margin - height);
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => {
            const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 2;
            page.scrollTo(page.contentY - step);
        }
    }

    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const item = page.Window.window ? page.Window.window.activeFocusItem : null;
            for (let up = item; up; up = up.parent) {
                if (up === page.contentItem) {
                    page.reveal(item);
                    return;
                }
            }
        }
    }

    WindowBackground {
        width: page.contentWidth
        height: Math.max(page.height, page.contentHeight)
    }

    ColumnLayout {
        id: column
        x: page.margin
        y: page.margin
        width: page.width - 2 * page.margin
        spacing: 14
    }
}
