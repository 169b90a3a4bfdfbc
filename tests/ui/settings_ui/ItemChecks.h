#pragma once

// What the layout tests read off a shown window, item by item, as a user would see it: texts
// cut short, and row controls pushed out of their rows.
//
// Threads: main thread only.

#include <QStringList>

class QQuickItem;

namespace kivo::test {

// One line per fault below `root` (visible items only): a text that is elided ("cut short"), a
// text that runs past `root`'s left or right edge, a named row whose `control` lies outside it.
QStringList layoutProblems(QQuickItem* root);

} // namespace kivo::test
