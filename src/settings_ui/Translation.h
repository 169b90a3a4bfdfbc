#pragma once

// Loads the translation of Kivo's windows for a locale and installs it in the application.
// The catalogues are compiled into the binary (:/i18n/kivo_<language>.qm); a locale without one
// keeps the English source texts. Qt's own catalogue for the locale (qtbase_<language>.qm, for
// the texts of Qt's dialogs) is installed beside it where the system has one. Calling it again
// replaces the earlier catalogues.
//
// Threads: main thread, after the QCoreApplication exists.

#include <QLocale>

namespace kivo {

// True when a translation for `locale` (its UI languages in order, e.g. de_AT then de) was
// found and installed.
bool installKivoTranslation(const QLocale& locale = QLocale::system());

} // namespace kivo
