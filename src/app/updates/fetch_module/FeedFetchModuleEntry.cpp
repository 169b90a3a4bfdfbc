// The entry of kivo-feed-fetch.so: the network fetcher the tray application loads on its first
// update fetch (app/updates/ModuleFeedFetcher).
#include "app/updates/FeedFetchModuleApi.h"
#include "app/updates/NetworkFeedFetcher.h"

namespace {

std::unique_ptr<kivo::FeedFetcher> makeFetcher() {
    return std::make_unique<kivo::NetworkFeedFetcher>();
}

constexpr kivo::FeedFetchModuleApi kTable{
    .abi = kivo::kFeedFetchModuleAbi,
    .version = KIVO_MODULE_VERSION,
    .makeFetcher = &makeFetcher,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const kivo::FeedFetchModuleApi*
kivo_feed_fetch_module() {
    return &kTable;
}
