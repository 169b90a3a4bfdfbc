// Guards the signature check: only the key's owner signing exactly these bytes passes; a
// tampered byte, another key, or a malformed signature or key fails, each told apart.
#include "app/updates/FeedSignature.h"
#include "app/updates/FeedUrlPolicy.h"
#include "app/updates/FeedVerdict.h"
#include "app/updates/TestSigningKey.h"
#include "support/kivo_test/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kivo {
namespace {

std::string str(const QByteArray& bytes) {
    return bytes.toStdString();
}

TEST(FeedSignature, AcceptsOnlyTheOwnersSignatureOverTheExactBytes) {
    test::TestSigningKey key;
    test::TestSigningKey otherKey;
    const QByteArray feed = test::feedDocument("1.4.2", 7);
    const QByteArray signature = key.sign(feed);
    const std::string publicKey = key.publicKeyBase64();

    EXPECT_EQ(verifyFeedSignature(str(feed), str(signature), publicKey), SignatureCheck::valid);
    EXPECT_EQ(verifyFeedSignature(str(feed), str(signature.trimmed()), publicKey),
              SignatureCheck::valid);

    QByteArray tampered = feed;
    tampered.replace("1.4.2", "9.4.2");
    EXPECT_EQ(verifyFeedSignature(str(tampered), str(signature), publicKey),
              SignatureCheck::mismatch);
    EXPECT_EQ(verifyFeedSignature(str(feed + "\n"), str(signature), publicKey),
              SignatureCheck::mismatch);
    EXPECT_EQ(verifyFeedSignature(str(feed), str(otherKey.sign(feed)), publicKey),
              SignatureCheck::mismatch);
    EXPECT_EQ(verifyFeedSignature(str(feed), str(signature), otherKey.publicKeyBase64()),
              SignatureCheck::mismatch);
}

TEST(FeedSignature, TellsMalformedSignaturesAndKeysApart) {
    test::TestSigningKey key;
    const QByteArray feed = test::feedDocument("1.4.2", 7);
    const QByteArray signature = key.sign(feed);
    const std::string publicKey = key.publicKeyBase64();

    EXPECT_EQ(verifyFeedSignature(str(feed), "", publicKey), SignatureCheck::malformedSignature);
    EXPECT_EQ(verifyFeedSignature(str(feed), str(signature.left(40)), publicKey),
              SignatureCheck::malformedSignature);
    EXPECT_EQ(verifyFeedSignature(str(feed), "not base64 at all!", publicKey),
              SignatureCheck::malformedSignature);
    EXPECT_EQ(verifyFeedSignature(str(feed), str(signature.trimmed() + "AAAA"), publicKey),
              SignatureCheck::malformedSignature);
    EXPECT_EQ(verifyFeedSignature(str(feed), str(signature), ""), SignatureCheck::malformedKey);
    EXPECT_EQ(verifyFeedSignature(str(feed), str(signature), publicKey.substr(0, 20)),
              SignatureCheck::malformedKey);
    EXPECT_EQ(verifyFeedSignature(str(feed), str(signature), "REPLACE_WITH_ED25519_PUBLIC_KEY"),
              SignatureCheck::malformedKey);
}

// The verdict reads a document only after its signature passed, and compares with the running
// release only after the document was read.
TEST(FeedVerdict, SignatureFirstThenDocumentThenVersion) {
    test::TestSigningKey key;
    const ReleaseVersion running{{1, 4, 2}, 7};
    const std::string publicKey = key.publicKeyBase64();
    auto judge = [&](const QByteArray& feed, const std::optional<QByteArray>& signature) {
        return judgeFeed(feed, signature, publicKey, running);
    };

    // The reason of a refused feed; "" for an accepted one.
    auto refusal = [&](const QByteArray& feed, const std::optional<QByteArray>& signature) {
        const auto verdict = judge(feed, signature);
        return verdict ? std::string() : verdict.error();
    };
    const QByteArray newer = test::feedDocument("1.5", 1);
    EXPECT_EQ(refusal(newer, std::nullopt), "the feed is not signed");
    test::TestSigningKey otherKey;
    EXPECT_EQ(refusal(newer, otherKey.sign(newer)),
              "the feed's signature does not match the public signing key");
    const QByteArray garbage = "{\"version\": ";
    EXPECT_TRUE(refusal(garbage, key.sign(garbage)).starts_with("malformed feed: not JSON"))
        << refusal(garbage, key.sign(garbage));

    const auto available = judge(newer, key.sign(newer));
    ASSERT_TRUE(available) << available.error();
    EXPECT_TRUE(available->newer);
    EXPECT_EQ(available->release.downloadUrl.toString().toStdString(),
              "https://kivo.example/download");

    const QByteArray laterBuild = test::feedDocument("1.4.2", 8);
    EXPECT_TRUE(judge(laterBuild, key.sign(laterBuild)).value().newer);
    const QByteArray same = test::feedDocument("1.4.2.0", 7);
    EXPECT_FALSE(judge(same, key.sign(same)).value().newer);
    const QByteArray older = test::feedDocument("1.4.1", 99);
    const auto olderVerdict = judge(older, key.sign(older));
    ASSERT_TRUE(olderVerdict) << olderVerdict.error();
    EXPECT_FALSE(olderVerdict->newer);
    EXPECT_EQ(olderVerdict->release.version.describe(), "1.4.1 (build 99)");
}

struct UrlRow {
    const char* url;
    bool allowed;
};

void PrintTo(const UrlRow& row, std::ostream* out) {
    *out << row.url;
}

class FetchPolicy : public ::testing::TestWithParam<UrlRow> {};

TEST_P(FetchPolicy, HttpsAnywhereHttpOnlyLocally) {
    EXPECT_EQ(isFetchAllowed(QUrl(QString::fromUtf8(GetParam().url))), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Urls, FetchPolicy,
                         ::testing::Values(UrlRow{"https://updates.kivo.example/feed.json", true},
                                           UrlRow{"https://192.0.2.10:8443/feed.json", true},
                                           UrlRow{"http://127.0.0.1:8080/feed.json", true},
                                           UrlRow{"http://127.8.9.10/feed.json", true},
                                           UrlRow{"http://[::1]:8080/feed.json", true},
                                           UrlRow{"http://[::ffff:127.0.0.1]/feed.json", true},
                                           UrlRow{"http://[::ffff:192.0.2.10]/feed.json", false},
                                           UrlRow{"http://[::2]/feed.json", false},
                                           UrlRow{"http://localhost:8080/feed.json", true},
                                           UrlRow{"http://LocalHost/feed.json", true},
                                           UrlRow{"http://updates.kivo.example/feed.json", false},
                                           UrlRow{"http://192.0.2.10/feed.json", false},
                                           UrlRow{"http://0.0.0.0/feed.json", false},
                                           UrlRow{"http://localhost.kivo.example/feed.json", false},
                                           UrlRow{"http://127.0.0.1.kivo.example/feed.json", false},
                                           UrlRow{"ftp://127.0.0.1/feed.json", false},
                                           UrlRow{"file:///feed.json", false},
                                           UrlRow{"httpx://updates.kivo.example/feed.json", false},
                                           UrlRow{"HTTPS://updates.kivo.example/feed.json", true},
                                           UrlRow{"https:///feed.json", false},
                                           UrlRow{"/feed.json", false}, UrlRow{"", false}),
                         [](const ::testing::TestParamInfo<UrlRow>& param) {
                             std::string url = param.param.url;
                             url = url.substr(0, url.rfind("/feed.json"));
                             return test::caseNameAt(param.index, url, 26);
                         });

TEST(FetchPolicy, SignatureSitsBesideTheFeed) {
    EXPECT_EQ(signatureUrlFor(QUrl("https://kivo.example/kivo/feed.json?channel=stable#top")),
              QUrl("https://kivo.example/kivo/feed.json.sig"));
    EXPECT_EQ(signatureUrlFor(QUrl("http://127.0.0.1:8080/feed")),
              QUrl("http://127.0.0.1:8080/feed.sig"));
}

} // namespace
} // namespace kivo
