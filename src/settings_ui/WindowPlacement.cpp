#include "settings_ui/WindowPlacement.h"

#include <algorithm>

namespace kivo {

QRect placeInWorkArea(QSize wanted, QMargins frame, QRect workArea, std::optional<QPoint> current) {
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QSize size(std::max(1, std::min(wanted.width(), workArea.width() - frameWidth)),
                     std::max(1, std::min(wanted.height(), workArea.height() - frameHeight)));
    // The frame's top-left corner, then clamped so the whole frame lies in the work area (the
    // top-left wins where even the smallest window does not fit).
    QPoint corner = current ? *current - QPoint(frame.left(), frame.top())
                            : workArea.topLeft() +
                                  QPoint((workArea.width() - size.width() - frameWidth) / 2,
                                         (workArea.height() - size.height() - frameHeight) / 2);
    corner.setX(std::max(workArea.left(),
                         std::min(corner.x(), workArea.right() + 1 - size.width() - frameWidth)));
    corner.setY(std::max(
        workArea.top(), std::min(corner.y(), workArea.bottom() + 1 - size.height() - frameHeight)));
    return {corner + QPoint(frame.left(), frame.top()), size};
}

} // namespace kivo
