#include "settings_ui/Translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace kivo {

bool installKivoTranslation(const QLocale& locale) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr) {
        return false;
    }
    // One translator per application, parented to it; a second call replaces its catalogue.
    auto* translator =
        app->findChild<QTranslator*>(QStringLiteral("kivoTranslator"), Qt::FindDirectChildrenOnly);
    if (translator == nullptr) {
        translator = new QTranslator(app);
        translator->setObjectName(QStringLiteral("kivoTranslator"));
    } else {
        QCoreApplication::removeTranslator(translator);
    }
    if (!translator->load(locale, QStringLiteral("kivo"), QStringLiteral("_"),
                          QStringLiteral(":/i18n"))) {
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace kivo
