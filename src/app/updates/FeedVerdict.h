#pragma once

// What one update check concludes from the feed and signature it fetched: the signature is
// checked over the exact bytes first, the document is read only after that, and its release is
// compared with the running one.

#include "app/updates/FeedDocument.h"
#include "app/updates/ReleaseVersion.h"

#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

struct FeedVerdict {
    enum class Kind {
        updateAvailable, // the feed's release is newer than the running one
        upToDate,        // same or older
        rejected,        // unsigned, badly signed or malformed: nothing in it is trusted
    };
    Kind kind = Kind::rejected;
    std::optional<FeedRelease> release; // set unless rejected
    std::string problem;                // when rejected: why, e.g. "the feed is not signed"
};

const char* toString(FeedVerdict::Kind kind);

// `signature` is nullopt when the feed has none (its signature file does not exist).
FeedVerdict judgeFeed(const QByteArray& feed, const std::optional<QByteArray>& signature,
                      std::string_view publicKeyBase64, const ReleaseVersion& running);

} // namespace kivo
