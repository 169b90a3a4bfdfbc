#include "app/updates/FeedVerdict.h"

#include "app/updates/FeedSignature.h"

namespace kivo {
namespace {

std::string_view view(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

Result<FeedVerdict> judgeFeed(const QByteArray& feed, const std::optional<QByteArray>& signature,
                              std::string_view publicKeyBase64, const ReleaseVersion& running) {
    if (!signature) {
        return fail("the feed is not signed");
    }
    switch (verifyFeedSignature(view(feed), view(*signature), publicKeyBase64)) {
    case SignatureCheck::valid:
        break;
    case SignatureCheck::mismatch:
        return fail("the feed's signature does not match the public signing key");
    case SignatureCheck::malformedSignature:
        return fail("the feed's signature is not base64 of a 64-byte Ed25519 signature");
    case SignatureCheck::malformedKey:
        return fail("the build's public signing key is not base64 of a 32-byte Ed25519 key");
    }
    auto release = parseFeedDocument(feed);
    if (!release) {
        return fail("malformed feed: " + release.error());
    }
    const bool newer = compareReleases(release->version, running) > 0;
    return FeedVerdict{std::move(*release), newer};
}

} // namespace kivo
