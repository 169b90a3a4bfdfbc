#include "app/quiet/QuietTexts.h"

#include <QCoreApplication>

namespace kivo {

namespace {

QString text(const char* source) {
    return QCoreApplication::translate("QuietReason", source);
}

} // namespace

QString quietReasonText(const QuietEntry& entry) {
    switch (entry.reason) {
    case QuietReason::screenLocked:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — screen locked"));
    case QuietReason::otherSession:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — another session is active"));
    case QuietReason::call:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — in a call"));
    case QuietReason::game:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — game running"));
    case QuietReason::passwordField:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — password field"));
    case QuietReason::passwordPrompt:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — password prompt"));
    case QuietReason::application:
        //: %1 is the name of the application in front, as its menu entry shows it.
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet in %1"))
            .arg(QString::fromStdString(entry.detail));
    case QuietReason::fullScreen:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — full screen"));
    case QuietReason::notOnHeadphones:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — not on headphones"));
    case QuietReason::notOnSpeakers:
        return text(QT_TRANSLATE_NOOP("QuietReason", "Quiet — not on speakers"));
    }
    return {};
}

QStringList quietReasonLines(const QuietState& quiet) {
    QStringList lines;
    for (const QuietEntry& entry : quiet.reasons()) {
        lines << quietReasonText(entry);
    }
    return lines;
}

} // namespace kivo
