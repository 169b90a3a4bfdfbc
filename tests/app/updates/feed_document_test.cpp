// Guards the reading of the (already verified) feed: every required member with its type, an
// https-only download page, and a clear reason for each refusal.
#include "app/updates/FeedDocument.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kivo {
namespace {

TEST(FeedDocument, ReadsACompleteRelease) {
    const auto release = parseFeedDocument(
        R"({"version": "1.4.2", "build": 7, "notes": "Quieter clicks.\nFaster start.",
            "downloadUrl": "https://kivo.example/download?from=app", "published": "2027-01-15",
            "futureField": [1, 2]})");
    ASSERT_TRUE(release) << release.error();
    EXPECT_EQ(release->versionText, "1.4.2");
    EXPECT_EQ(release->version.describe(), "1.4.2 (build 7)");
    EXPECT_EQ(release->notes, "Quieter clicks.\nFaster start.");
    EXPECT_EQ(release->downloadUrl.toString().toStdString(),
              "https://kivo.example/download?from=app");
    EXPECT_EQ(release->published, "2027-01-15");
}

TEST(FeedDocument, PublishedIsOptionalAndMayBeADateTime) {
    const QByteArray base =
        R"({"version": "2", "build": 0, "notes": "", "downloadUrl": "https://kivo.example/")";
    const auto without = parseFeedDocument(base + "}");
    ASSERT_TRUE(without) << without.error();
    EXPECT_EQ(without->published, "");
    const auto dateTime = parseFeedDocument(base + R"(, "published": "2027-01-15T09:30:00Z"})");
    ASSERT_TRUE(dateTime) << dateTime.error();
    EXPECT_EQ(dateTime->published, "2027-01-15T09:30:00Z");
}

struct BadFeed {
    const char* name;
    const char* json;
    const char* problem; // expected start of the reason
};

void PrintTo(const BadFeed& row, std::ostream* out) {
    *out << row.name;
}

class MalformedFeed : public ::testing::TestWithParam<BadFeed> {};

TEST_P(MalformedFeed, IsRefusedWithItsReason) {
    const auto release = parseFeedDocument(GetParam().json);
    ASSERT_FALSE(release);
    EXPECT_TRUE(release.error().starts_with(GetParam().problem)) << release.error();
}

#define KIVO_FEED(members) "{" members "}"
#define KIVO_GOOD_REST R"("notes": "n", "downloadUrl": "https://kivo.example/")"

INSTANTIATE_TEST_SUITE_P(
    Shapes, MalformedFeed,
    ::testing::Values(
        BadFeed{"Empty", "", "not JSON"}, BadFeed{"Truncated", R"({"version": "1.0")", "not JSON"},
        BadFeed{"Array", R"([{"version": "1.0"}])", "not a JSON object"},
        BadFeed{"NoVersion", KIVO_FEED(R"("build": 1, )" KIVO_GOOD_REST), "\"version\" is missing"},
        BadFeed{"NumericVersion", KIVO_FEED(R"("version": 1.2, "build": 1, )" KIVO_GOOD_REST),
                "\"version\" is missing"},
        BadFeed{"SuffixedVersion",
                KIVO_FEED(R"("version": "1.2-beta", "build": 1, )" KIVO_GOOD_REST),
                "\"version\" is not a dotted number"},
        BadFeed{"NoBuild", KIVO_FEED(R"("version": "1.2", )" KIVO_GOOD_REST), "\"build\""},
        BadFeed{"TextBuild", KIVO_FEED(R"("version": "1.2", "build": "7", )" KIVO_GOOD_REST),
                "\"build\""},
        BadFeed{"NegativeBuild", KIVO_FEED(R"("version": "1.2", "build": -1, )" KIVO_GOOD_REST),
                "\"build\""},
        BadFeed{"FractionalBuild", KIVO_FEED(R"("version": "1.2", "build": 1.5, )" KIVO_GOOD_REST),
                "\"build\""},
        BadFeed{"HugeBuild", KIVO_FEED(R"("version": "1.2", "build": 1e300, )" KIVO_GOOD_REST),
                "\"build\""},
        BadFeed{"NoNotes",
                KIVO_FEED(R"("version": "1.2", "build": 1, "downloadUrl": "https://k.example/")"),
                "\"notes\""},
        BadFeed{"PlainHttpDownload", KIVO_FEED(R"("version": "1.2", "build": 1, "notes": "n",
                                                 "downloadUrl": "http://kivo.example/")"),
                "\"downloadUrl\""},
        BadFeed{"ScriptDownload", KIVO_FEED(R"js("version": "1.2", "build": 1, "notes": "n",
                                              "downloadUrl": "javascript:alert(1)")js"),
                "\"downloadUrl\""},
        BadFeed{"FileDownload", KIVO_FEED(R"("version": "1.2", "build": 1, "notes": "n",
                                            "downloadUrl": "file:///etc/passwd")"),
                "\"downloadUrl\""},
        BadFeed{"RelativeDownload", KIVO_FEED(R"("version": "1.2", "build": 1, "notes": "n",
                                                "downloadUrl": "/download")"),
                "\"downloadUrl\""},
        BadFeed{"NoDownload", KIVO_FEED(R"("version": "1.2", "build": 1, "notes": "n")"),
                "\"downloadUrl\""},
        BadFeed{"BadPublished",
                KIVO_FEED(R"("version": "1.2", "build": 1, )" KIVO_GOOD_REST
                          R"(, "published": "yesterday")"),
                "\"published\""},
        BadFeed{"NumericPublished",
                KIVO_FEED(R"("version": "1.2", "build": 1, )" KIVO_GOOD_REST
                          R"(, "published": 20270115)"),
                "\"published\""}),
    [](const ::testing::TestParamInfo<BadFeed>& row) { return std::string(row.param.name); });

} // namespace
} // namespace kivo
