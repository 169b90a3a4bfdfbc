#pragma once

// Where a fixed-size window goes in the desktop's work area (the screen less its panels,
// QScreen::availableGeometry): as large as it asks to be, smaller where the work area is (its
// content then scrolls), and with its frame (the window manager's title bar and borders)
// inside the work area, so no panel covers the title bar and no edge of the screen cuts it.
//
// Threads: any (plain arithmetic).

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace kivo {

// The window's geometry without its frame (what QWindow::setGeometry takes) for a window that
// asks for `wanted`, framed by `frame`, in `workArea`. Centred in the work area when `current`
// is empty; otherwise kept at `current` (the window's last position) and moved only as far as
// it must to lie inside it. Never smaller than 1 × 1.
QRect placeInWorkArea(QSize wanted, QMargins frame, QRect workArea,
                      std::optional<QPoint> current = std::nullopt);

} // namespace kivo
