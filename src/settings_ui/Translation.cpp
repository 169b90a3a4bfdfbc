#include "settings_ui/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kivo {
namespace {

// One translator of each name per application, parented to it; installing again replaces its
// catalogue (or drops it when the locale has none).
bool install(const QLocale& locale, const QString& name, const QString& catalogue,
             const QString& folder) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr) {
        return false;
    }
    auto* translator = app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly);
    if (translator == nullptr) {
        translator = new QTranslator(app);
        translator->setObjectName(name);
    } else {
        QCoreApplication::removeTranslator(translator);
    }
    if (!translator->load(locale, catalogue, QStringLiteral("_"), folder)) {
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace

bool installKivoTranslation(const QLocale& locale) {
    // Qt's own texts too (the file dialog's "Open" and "Cancel", a message box's buttons),
    // where the system has Qt's catalogues (qt6-translations-l10n).
    install(locale, QStringLiteral("qtTranslator"), QStringLiteral("qtbase"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return install(locale, QStringLiteral("kivoTranslator"), QStringLiteral("kivo"),
                   QStringLiteral(":/i18n"));
}

} // namespace kivo
