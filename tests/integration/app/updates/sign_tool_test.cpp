// Guards the release tool: a key pair it makes and a feed it signs are accepted by the app's
// own check; it never overwrites a secret key and never keeps it readable by others; its
// verify refuses a tampered feed.
#include "app/updates/FeedSignature.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <string>

namespace kivo {
namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(KIVO_SIGN_FEED_TOOL), arguments);
    if (!tool.waitForFinished(30000)) {
        return {-1, "", "did not finish"};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            tool.readAllStandardOutput().toStdString(), tool.readAllStandardError().toStdString()};
}

std::string readFile(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content.data(), static_cast<qint64>(content.size()));
}

QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

TEST(SignFeedTool, SignsFeedsTheAppAccepts) {
    test::TempDir dir;
    const auto secret = dir.path() / "feed-signing.key";
    const auto feed = dir.path() / "update-feed.json";
    const std::string document =
        R"({"version": "1.5.0", "build": 3, "notes": "n", "downloadUrl": "https://k.example/"})";
    writeFile(feed, document);

    const ToolRun keygen = runTool({"keygen", q(secret)});
    ASSERT_EQ(keygen.status, 0) << keygen.err;
    std::string publicKey = keygen.out;
    while (!publicKey.empty() && publicKey.back() == '\n') {
        publicKey.pop_back();
    }
    EXPECT_EQ(publicKey.size(), 44u); // base64 of 32 bytes
    EXPECT_EQ(std::filesystem::status(secret).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(runTool({"public-key", q(secret)}).out, publicKey + "\n");

    const ToolRun sign = runTool({"sign", q(secret), q(feed)});
    ASSERT_EQ(sign.status, 0) << sign.err;
    const std::string signature = readFile(feed.string() + ".sig");
    EXPECT_EQ(verifyFeedSignature(document, signature, publicKey), SignatureCheck::valid);
    EXPECT_EQ(runTool({"verify", QString::fromStdString(publicKey), q(feed)}).status, 0);

    writeFile(feed, document + " ");
    EXPECT_EQ(verifyFeedSignature(document + " ", signature, publicKey), SignatureCheck::mismatch);
    EXPECT_EQ(runTool({"verify", QString::fromStdString(publicKey), q(feed)}).status, 1);
}

TEST(SignFeedTool, NeverOverwritesASecretKeyAndRefusesBadUse) {
    test::TempDir dir;
    const auto secret = dir.path() / "feed-signing.key";
    ASSERT_EQ(runTool({"keygen", q(secret)}).status, 0);
    const std::string first = readFile(secret);
    const ToolRun again = runTool({"keygen", q(secret)});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("cannot create"), std::string::npos) << again.err;
    EXPECT_EQ(readFile(secret), first);

    EXPECT_EQ(runTool({}).status, 2);
    EXPECT_EQ(runTool({"sign", q(secret)}).status, 2);
    const ToolRun missing = runTool({"sign", q(secret), q(dir.path() / "absent.json")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "absent.json.sig"));

    writeFile(dir.path() / "not-a-key", "hello\n");
    writeFile(dir.path() / "feed.json", "{}");
    EXPECT_EQ(runTool({"sign", q(dir.path() / "not-a-key"), q(dir.path() / "feed.json")}).status,
              1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "feed.json.sig"));
}

} // namespace
} // namespace kivo
