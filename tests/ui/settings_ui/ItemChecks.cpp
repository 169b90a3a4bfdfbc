#include "ItemChecks.h"

#include <QQuickItem>

namespace kivo::test {
namespace {

// Static texts and the drop-downs' and fields' text.
bool isText(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput");
}

// Depth first, visible items only (an invisible item hides its whole subtree).
template <typename Visit> void walk(QQuickItem* item, const Visit& visit) {
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible() || child->opacity() <= 0.0) {
            continue;
        }
        visit(child);
        walk(child, visit);
    }
}

QString nearestName(const QQuickItem* item) {
    for (const QObject* up = item; up != nullptr; up = up->parent()) {
        if (!up->objectName().isEmpty()) {
            return up->objectName();
        }
    }
    return QStringLiteral("?");
}

QString quoted(const QQuickItem* text) {
    return QStringLiteral("\u201c") + text->property("text").toString() +
           QStringLiteral("\u201d (in ") + nearestName(text) + QStringLiteral(")");
}

} // namespace

QStringList layoutProblems(QQuickItem* root) {
    QStringList problems;
    if (root == nullptr) {
        return {QStringLiteral("no item")};
    }
    const QRectF bounds = root->mapRectToScene(QRectF(0, 0, root->width(), root->height()));
    walk(root, [&](QQuickItem* item) {
        if (isText(item) && !item->property("text").toString().isEmpty()) {
            if (item->property("truncated").toBool()) {
                problems.append(quoted(item) + QStringLiteral(" is cut short"));
            }
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (rect.left() < bounds.left() - 0.5 || rect.right() > bounds.right() + 0.5) {
                problems.append(quoted(item) + QStringLiteral(" runs past the window's edge"));
            }
        }
        auto* control = item->property("control").value<QQuickItem*>();
        if (control != nullptr && !item->objectName().isEmpty() && control->isVisible()) {
            const QRectF inRow =
                control->mapRectToItem(item, QRectF(0, 0, control->width(), control->height()));
            const QRectF row(-0.5, -0.5, item->width() + 1.0, item->height() + 1.0);
            if (!row.contains(inRow)) {
                problems.append(
                    QStringLiteral("row %1: its control lies outside it (%2,%3 %4x%5 in %6x%7)")
                        .arg(item->objectName())
                        .arg(inRow.x())
                        .arg(inRow.y())
                        .arg(inRow.width())
                        .arg(inRow.height())
                        .arg(item->width())
                        .arg(item->height()));
            }
        }
    });
    return problems;
}

} // namespace kivo::test
