#pragma once

// What the layout and colour tests read off a shown window, item by item, as a user would see
// it: texts cut short, row controls pushed out of their rows, and each text's contrast against
// what is actually drawn behind it in the window's own rendering.
//
// Threads: main thread only.

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QQuickItem;

namespace kivo::test {

// One line per fault below `root` (visible items only): a text that is elided ("cut short"), a
// text that runs past `root`'s left or right edge, a named row whose `control` lies outside it.
QStringList layoutProblems(QQuickItem* root);

// For every visible, non-empty text below `root` that lies in view (not scrolled or clipped
// away): {text, where (the nearest named ancestor), ratio (the WCAG contrast of the text's
// colour, at its effective opacity, against the colour its box is drawn in: each channel's
// median), color, background, enabled}. Grabs the window once.
QVariantList textContrasts(QQuickItem* root);

// For every visible switch track and slider groove below `root` (items named "switchTrack" or
// "sliderGroove") that lies wholly in view: {where (the row's name), ratio (the WCAG contrast
// of the shape against what surrounds it: its edge, the median of its outermost pixels with the
// rounded corners left out, one pixel either side included, or its fill, whichever stands out more,
// against the median of a ring 3 px outside it), color, background, enabled}. Grabs the window
// once.
QVariantList shapeContrasts(QQuickItem* root);

// How the keyboard focus shows on `control`: the window is drawn with the focus given by other
// means than the keyboard (a click: no visual focus; for an item that is no control, without
// the focus), then as Tab gives it, and {changed: the pixels in and up to 4 px around the control
// whose colour changed by at least 3:1, perimeter: the control's perimeter in pixels}. A focus
// ring one pixel wide all round changes about `perimeter` pixels.
QVariantMap focusMark(QQuickItem* control);

} // namespace kivo::test
