import QtQuick

// The part of a window no control covers: dragging it moves the window (the window manager
// does the move, so it snaps and follows the desktop's rules).
Item {
    id: background

    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active && background.Window.window)
                background.Window.window.startSystemMove();
        }
    }
}
