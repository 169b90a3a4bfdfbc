#include "app/updates/FeedVerdict.h"

#include "app/updates/FeedSignature.h"

namespace kivo {
namespace {

FeedVerdict rejected(std::string problem) {
    return FeedVerdict{FeedVerdict::Kind::rejected, std::nullopt, std::move(problem)};
}

std::string_view view(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

const char* toString(FeedVerdict::Kind kind) {
    switch (kind) {
    case FeedVerdict::Kind::updateAvailable:
        return "updateAvailable";
    case FeedVerdict::Kind::upToDate:
        return "upToDate";
    case FeedVerdict::Kind::rejected:
        return "rejected";
    }
    return "unknown";
}

FeedVerdict judgeFeed(const QByteArray& feed, const std::optional<QByteArray>& signature,
                      std::string_view publicKeyBase64, const ReleaseVersion& running) {
    if (!signature) {
        return rejected("the feed is not signed");
    }
    switch (verifyFeedSignature(view(feed), view(*signature), publicKeyBase64)) {
    case SignatureCheck::valid:
        break;
    case SignatureCheck::mismatch:
        return rejected("the feed's signature does not match the public signing key");
    case SignatureCheck::malformedSignature:
        return rejected("the feed's signature is not base64 of a 64-byte Ed25519 signature");
    case SignatureCheck::malformedKey:
        return rejected("the build's public signing key is not base64 of a 32-byte Ed25519 key");
    }
    FeedParse parse = parseFeedDocument(feed);
    if (!parse.release) {
        return rejected("malformed feed: " + parse.problem);
    }
    const bool newer = compareReleases(parse.release->version, running) > 0;
    return FeedVerdict{newer ? FeedVerdict::Kind::updateAvailable : FeedVerdict::Kind::upToDate,
                       std::move(parse.release),
                       {}};
}

} // namespace kivo
