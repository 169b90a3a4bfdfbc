#pragma once

// Gives a QML window the application's palette (the one the desktop's platform theme hands to
// Qt, and that Kivo's widgets use) and keeps it so when that palette changes, e.g. when the
// desktop switches between light and dark. Qt Quick Controls otherwise draw with a palette of
// their own that a platform theme such as qt6ct never reaches: its dark scheme left the
// settings window light beside Kivo's dark menus and dialogs.
//
// Threads: main thread only.

#include <QPalette>

class QQuickWindow;

namespace kivo {

// Sets every colour of `palette` (each role of the active, inactive and disabled groups) on the
// window's QML palette.
void setWindowPalette(QQuickWindow& window, const QPalette& palette);

// setWindowPalette with the application's palette now and after every change of it, for as
// long as the window exists.
void followApplicationPalette(QQuickWindow& window);

} // namespace kivo
