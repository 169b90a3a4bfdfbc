#pragma once

// The update feed document: one JSON object naming the newest release (docs/update-feed.md).
//
//   {"version": "1.4.2", "build": 7, "notes": "…", "downloadUrl": "https://…",
//    "published": "2027-01-15"}
//
// Only call this on bytes whose signature has been checked.

#include "app/updates/ReleaseVersion.h"
#include "core/util/Result.h"

#include <QByteArray>
#include <QUrl>
#include <string>

namespace kivo {

struct FeedRelease {
    ReleaseVersion version;
    std::string versionText; // as the feed wrote it, e.g. "1.4.2"
    std::string notes;       // plain text, shown as it is
    QUrl downloadUrl;        // an https page for people to download from; never fetched by us
    std::string published;   // ISO 8601 date or date-time, or empty when the feed gives none
};

// Requires "version" (dotted numeric text), "build" (a whole number 0 … 2^53), "notes" (text)
// and "downloadUrl" (an absolute https address with a host); "published" is optional (ISO 8601
// text). Unknown members are ignored so that later feeds can add fields. A refusal says what is
// wrong, e.g. "\"build\" is missing or not a whole number".
Result<FeedRelease> parseFeedDocument(const QByteArray& bytes);

} // namespace kivo
