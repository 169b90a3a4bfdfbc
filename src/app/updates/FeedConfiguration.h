#pragma once

// Whether the build carries a usable update feed: the test that decides, once per process,
// whether the updater may run at all.

#include "app/updates/UpdateNotifier.h"

#include <optional>
#include <string_view>

namespace kivo {

// The two build-time entries the test reads. An absent entry stands for one that is missing or
// is not text; it counts as empty.
struct FeedEntries {
    std::optional<std::string_view> feedUrl;
    std::optional<std::string_view> publicKey;
};

// True exactly when the feed address begins with "http" (case-sensitive, so "https" passes too
// and "HTTPS" does not), contains no "EXAMPLE-REPLACE-ME", and the key is non-empty and does not
// begin with "REPLACE_WITH". Whether the scheme is one the updater will fetch is decided later,
// when it fetches.
bool isFeedConfigured(const FeedEntries& entries);

// The entries this build was made with (the CMake cache values).
FeedEntries builtInFeedEntries();

// Where this build's updates come from when it carries no feed: the package manager for a
// build made for a package (KIVO_UPDATES_BY_PACKAGE_MANAGER), else a new build from source.
UpdateSource builtInUpdateSource();

} // namespace kivo
