#pragma once

// What one update check concludes from the feed and signature it fetched: the signature is
// checked over the exact bytes first, the document is read only after that, and its release is
// compared with the running one.

#include "app/updates/FeedDocument.h"
#include "app/updates/ReleaseVersion.h"
#include "core/util/Result.h"

#include <QByteArray>
#include <optional>
#include <string_view>

namespace kivo {

// A feed that was signed by the build's key and reads as a release.
struct FeedVerdict {
    FeedRelease release;
    bool newer = false; // than the running release: an update is available
};

// `signature` is nullopt when the feed has none (its signature file does not exist). A feed
// that is unsigned, badly signed or malformed is refused, and nothing in it trusted; the
// refusal says why, e.g. "the feed is not signed".
Result<FeedVerdict> judgeFeed(const QByteArray& feed, const std::optional<QByteArray>& signature,
                              std::string_view publicKeyBase64, const ReleaseVersion& running);

} // namespace kivo
