#include "app/updates/FeedConfiguration.h"

#include "app/updates/UpdateBuildValues.h"

namespace kivo {

bool isFeedConfigured(const FeedEntries& entries) {
    const std::string_view feed = entries.feedUrl.value_or(std::string_view{});
    const std::string_view key = entries.publicKey.value_or(std::string_view{});
    return feed.starts_with("http") && feed.find("EXAMPLE-REPLACE-ME") == std::string_view::npos &&
           !key.empty() && !key.starts_with("REPLACE_WITH");
}

FeedEntries builtInFeedEntries() {
    return FeedEntries{build::kUpdateFeedUrl, build::kUpdatePublicKey};
}

UpdateSource builtInUpdateSource() {
    return build::kUpdatesByPackageManager ? UpdateSource::packageManager
                                           : UpdateSource::sourceBuild;
}

} // namespace kivo
