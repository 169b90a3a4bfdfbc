#include "app/updates/FeedDocument.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>

namespace kivo {
namespace {

constexpr double kLargestExactInteger = 9007199254740992.0; // 2^53

bool isIsoDateOrDateTime(const QString& text) {
    return QDate::fromString(text, Qt::ISODate).isValid() ||
           QDateTime::fromString(text, Qt::ISODate).isValid();
}

} // namespace

Result<FeedRelease> parseFeedDocument(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        return fail("not JSON (" + error.errorString().toStdString() + " at byte " +
                    std::to_string(error.offset) + ")");
    }
    if (!document.isObject()) {
        return fail("not a JSON object");
    }
    const QJsonObject object = document.object();

    FeedRelease release;
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!version.isString()) {
        return fail("\"version\" is missing or not text");
    }
    release.versionText = version.toString().toStdString();
    const auto parts = parseDottedVersion(release.versionText);
    if (!parts) {
        return fail("\"version\" is not a dotted number: \"" + release.versionText + "\"");
    }
    release.version.parts = *parts;

    const QJsonValue build = object.value(QStringLiteral("build"));
    const double buildNumber = build.toDouble(-1.0);
    if (!build.isDouble() || buildNumber < 0.0 || buildNumber > kLargestExactInteger ||
        std::floor(buildNumber) != buildNumber) {
        return fail("\"build\" is missing or not a whole number");
    }
    release.version.build = static_cast<std::uint64_t>(buildNumber);

    const QJsonValue notes = object.value(QStringLiteral("notes"));
    if (!notes.isString()) {
        return fail("\"notes\" is missing or not text");
    }
    release.notes = notes.toString().toStdString();

    const QJsonValue download = object.value(QStringLiteral("downloadUrl"));
    release.downloadUrl = QUrl(download.toString(), QUrl::StrictMode);
    if (!download.isString() || !release.downloadUrl.isValid() ||
        release.downloadUrl.scheme() != QLatin1String("https") ||
        release.downloadUrl.host().isEmpty()) {
        return fail("\"downloadUrl\" is missing or not an https address");
    }

    const QJsonValue published = object.value(QStringLiteral("published"));
    if (!published.isUndefined()) {
        if (!published.isString() || !isIsoDateOrDateTime(published.toString())) {
            return fail("\"published\" is not an ISO 8601 date");
        }
        release.published = published.toString().toStdString();
    }
    return release;
}

} // namespace kivo
