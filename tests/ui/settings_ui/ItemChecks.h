#pragma once

// What the layout and colour tests read off a shown window, item by item, as a user would see
// it: texts cut short, row controls pushed out of their rows, and each text's contrast against
// what is actually drawn behind it in the window's own rendering.
//
// Threads: main thread only.

#include <QStringList>
#include <QVariantList>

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

} // namespace kivo::test
