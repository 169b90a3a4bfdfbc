#include "ItemChecks.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <vector>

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

// The part of `item` not clipped away by a clipping ancestor, in scene coordinates.
QRectF visibleSceneRect(const QQuickItem* item) {
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
        if (up->clip()) {
            rect &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
        }
    }
    return rect;
}

double effectiveOpacity(const QQuickItem* item) {
    double opacity = 1.0;
    for (const QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
        opacity *= up->opacity();
    }
    return opacity;
}

double channel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour behind a text in `box`: each channel's median over the box. The text's strokes
// are the few pixels, and a gradient (Fusion's fields and buttons) or a border line moves the
// median little, where the single most frequent colour could be the border.
QColor backgroundColour(const QImage& image, const QRect& box) {
    const QRect inside = box & image.rect();
    std::vector<int> red;
    std::vector<int> green;
    std::vector<int> blue;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red.push_back(qRed(pixel));
            green.push_back(qGreen(pixel));
            blue.push_back(qBlue(pixel));
        }
    }
    const auto median = [](std::vector<int>& values) {
        if (values.empty()) {
            return 0;
        }
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    return {median(red), median(green), median(blue)};
}

QColor blend(const QColor& over, const QColor& under, double alpha) {
    return QColor::fromRgbF(under.redF() + (over.redF() - under.redF()) * alpha,
                            under.greenF() + (over.greenF() - under.greenF()) * alpha,
                            under.blueF() + (over.blueF() - under.blueF()) * alpha);
}

QColor median(const std::vector<QRgb>& pixels) {
    std::vector<int> channels[3];
    for (const QRgb pixel : pixels) {
        channels[0].push_back(qRed(pixel));
        channels[1].push_back(qGreen(pixel));
        channels[2].push_back(qBlue(pixel));
    }
    int mid[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        auto& values = channels[c];
        if (!values.empty()) {
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            mid[c] = values[values.size() / 2];
        }
    }
    return {mid[0], mid[1], mid[2]};
}

// The pixels of the one-pixel ring along `rect`'s edge (device pixels), `corner` pixels at each
// corner left out.
std::vector<QRgb> ring(const QImage& image, const QRect& rect, int corner) {
    std::vector<QRgb> pixels;
    const auto take = [&](int x, int y) {
        if (image.rect().contains(x, y)) {
            pixels.push_back(image.pixel(x, y));
        }
    };
    for (int x = rect.left() + corner; x <= rect.right() - corner; ++x) {
        take(x, rect.top());
        take(x, rect.bottom());
    }
    for (int y = rect.top() + corner; y <= rect.bottom() - corner; ++y) {
        take(rect.left(), y);
        take(rect.right(), y);
    }
    return pixels;
}

QRect devicePixels(const QRectF& scene, double scale) {
    return QRectF(scene.x() * scale, scene.y() * scale, scene.width() * scale,
                  scene.height() * scale)
        .toAlignedRect();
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

QVariantList textContrasts(QQuickItem* root) {
    QVariantList found;
    QQuickWindow* window = root != nullptr ? root->window() : nullptr;
    if (window == nullptr) {
        return found;
    }
    const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const double scale = image.width() / std::max(1.0, static_cast<double>(window->width()));
    const QRectF scene(0, 0, window->width(), window->height());
    walk(root, [&](QQuickItem* item) {
        const QString text = item->property("text").toString();
        if (!isText(item) || text.trimmed().isEmpty()) {
            return;
        }
        const QRectF shown = visibleSceneRect(item) & scene;
        const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Only texts wholly in view: a scrolled-away one is checked where it is shown.
        if (shown.isEmpty() || shown.height() < whole.height() - 0.5) {
            return;
        }
        const QRect box = QRectF(shown.x() * scale, shown.y() * scale, shown.width() * scale,
                                 shown.height() * scale)
                              .toAlignedRect();
        const QColor background = backgroundColour(image, box);
        const QColor declared = item->property("color").value<QColor>();
        const QColor drawn =
            blend(declared, background, declared.alphaF() * effectiveOpacity(item));
        found.append(QVariantMap{{QStringLiteral("text"), text},
                                 {QStringLiteral("where"), nearestName(item)},
                                 {QStringLiteral("ratio"), contrast(drawn, background)},
                                 {QStringLiteral("color"), drawn.name()},
                                 {QStringLiteral("background"), background.name()},
                                 {QStringLiteral("enabled"), item->isEnabled()}});
    });
    return found;
}

QVariantList shapeContrasts(QQuickItem* root) {
    QVariantList found;
    QQuickWindow* window = root != nullptr ? root->window() : nullptr;
    if (window == nullptr) {
        return found;
    }
    const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const double scale = image.width() / std::max(1.0, static_cast<double>(window->width()));
    const QRectF scene(0, 0, window->width(), window->height());
    walk(root, [&](QQuickItem* item) {
        const QString name = item->objectName();
        if (name != QLatin1String("switchTrack") && name != QLatin1String("sliderGroove")) {
            return;
        }
        const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if ((visibleSceneRect(item) & scene) != whole) {
            return; // checked where it is wholly shown
        }
        const QRect shape = devicePixels(whole, scale);
        const int corner = static_cast<int>(std::ceil(3 * scale));
        const int out = static_cast<int>(std::round(3 * scale));
        const QColor around = median(ring(image, shape.adjusted(-out, -out, out, out), 0));
        // The edge is looked for one pixel either side too: the item's box is rounded out to
        // whole pixels where it lies between them.
        QColor edge;
        for (const int shift : {-1, 0, 1}) {
            const QColor candidate =
                median(ring(image, shape.adjusted(shift, shift, -shift, -shift), corner));
            if (!edge.isValid() || contrast(candidate, around) > contrast(edge, around)) {
                edge = candidate;
            }
        }
        std::vector<QRgb> inside;
        for (int inset = 2 * static_cast<int>(std::ceil(scale));
             inset < std::min(shape.width(), shape.height()) / 2; ++inset) {
            const auto more = ring(image, shape.adjusted(inset, inset, -inset, -inset), corner);
            inside.insert(inside.end(), more.begin(), more.end());
        }
        const QColor fill = inside.empty() ? edge : median(inside);
        const bool edgeWins = contrast(edge, around) >= contrast(fill, around);
        const QColor shown = edgeWins ? edge : fill;
        found.append(QVariantMap{{QStringLiteral("where"), nearestName(item->parentItem())},
                                 {QStringLiteral("ratio"), contrast(shown, around)},
                                 {QStringLiteral("color"), shown.name()},
                                 {QStringLiteral("background"), around.name()},
                                 {QStringLiteral("enabled"), item->isEnabled()}});
    });
    return found;
}

QVariantMap focusMark(QQuickItem* control) {
    QQuickWindow* window = control != nullptr ? control->window() : nullptr;
    if (window == nullptr) {
        return {};
    }
    // A control: the same focus both times, only its reason differs, and with it visualFocus.
    // Anything else (a link, which only the keyboard focuses): without the focus, then with.
    if (control->property("focusReason").isValid()) {
        control->forceActiveFocus(Qt::OtherFocusReason);
    } else {
        control->setFocus(false, Qt::OtherFocusReason);
    }
    const QImage before = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    control->setFocus(false, Qt::OtherFocusReason);
    control->forceActiveFocus(Qt::TabFocusReason);
    const QImage after = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const double scale = before.width() / std::max(1.0, static_cast<double>(window->width()));
    const QRectF whole = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    const QRect area = devicePixels(whole.adjusted(-4, -4, 4, 4), scale) & before.rect();
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (contrast(QColor(before.pixel(x, y)), QColor(after.pixel(x, y))) >= 3.0) {
                ++changed;
            }
        }
    }
    const QRect shape = devicePixels(whole, scale);
    return {{QStringLiteral("changed"), changed},
            {QStringLiteral("perimeter"), 2 * (shape.width() + shape.height())}};
}

} // namespace kivo::test
