// Guards the gate in front of the updater: a placeholder or malformed build entry must keep it
// off, and a real feed and key must turn it on.
#include "app/updates/FeedConfiguration.h"
#include "app/updates/UpdateBuildValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

namespace kivo {
namespace {

constexpr std::string_view kFeed = "https://updates.kivo.example/feed.json";
constexpr std::string_view kKey = "3q2+7wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

struct Row {
    const char* name;
    std::optional<std::string_view> feed;
    std::optional<std::string_view> key;
    bool configured;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class FeedConfigurationTable : public ::testing::TestWithParam<Row> {};

TEST_P(FeedConfigurationTable, LetsTheUpdaterRun) {
    const Row& row = GetParam();
    EXPECT_EQ(isFeedConfigured(FeedEntries{row.feed, row.key}), row.configured);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FeedConfigurationTable,
    ::testing::Values(
        Row{"SecureFeedAndKey", kFeed, kKey, true}, Row{"AnyNonEmptyKeyPasses", kFeed, "x", true},
        Row{"PlainWebSchemePasses", "http://127.0.0.1:8080/feed.json", kKey, true},
        Row{"EmptyKey", kFeed, "", false}, Row{"KeyNotAString", kFeed, std::nullopt, false},
        Row{"PlaceholderAsHost", "https://EXAMPLE-REPLACE-ME/feed.json", kKey, false},
        Row{"PlaceholderInPath", "https://updates.kivo.example/EXAMPLE-REPLACE-ME.json", kKey,
            false},
        Row{"PlaceholderAtEnd", "https://updates.kivo.example/?EXAMPLE-REPLACE-ME", kKey, false},
        Row{"PlaceholderCaseSensitive", "https://example-replace-me.kivo.example/f.json", kKey,
            true},
        Row{"KeyPlaceholder", kFeed, "REPLACE_WITH_ED25519_PUBLIC_KEY", false},
        Row{"KeyPlaceholderPrefixOnly", kFeed, "REPLACE_WITH", false},
        Row{"KeyPrefixNotAtStart", kFeed, "key-REPLACE_WITH", true},
        Row{"SchemeInCapitals", "HTTPS://updates.kivo.example/feed.json", kKey, false},
        Row{"SchemeMixedCase", "Https://updates.kivo.example/feed.json", kKey, false},
        Row{"FileScheme", "file:///srv/feed.json", kKey, false},
        Row{"FtpScheme", "ftp://updates.kivo.example/feed.json", kKey, false},
        Row{"LeadingSpace", " https://updates.kivo.example/feed.json", kKey, false},
        Row{"EmptyFeed", "", kKey, false}, Row{"FeedNotAString", std::nullopt, kKey, false},
        Row{"NeitherEntry", std::nullopt, std::nullopt, false},
        Row{"BothPlaceholders", "https://EXAMPLE-REPLACE-ME/kivo/update-feed.json",
            "REPLACE_WITH_ED25519_PUBLIC_KEY", false}),
    [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// A build made without the two cache entries carries placeholders and leaves the updater off.
TEST(FeedConfigurationDefaults, PlaceholderBuildIsNotConfigured) {
    if (build::kUpdateFeedUrl.find("EXAMPLE-REPLACE-ME") == std::string_view::npos) {
        GTEST_SKIP() << "this build was configured with a real update feed";
    }
    EXPECT_FALSE(isFeedConfigured(builtInFeedEntries()));
    EXPECT_TRUE(build::kUpdateFeedUrl.starts_with("https://"));
    EXPECT_TRUE(build::kUpdatePublicKey.starts_with("REPLACE_WITH"));
}

} // namespace
} // namespace kivo
