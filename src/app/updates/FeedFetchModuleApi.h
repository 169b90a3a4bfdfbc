#pragma once

// What the update-fetch module (kivo-feed-fetch.so) hands the tray application: the fetcher
// over QtNetwork (NetworkFeedFetcher). The tray loads it on the first update fetch, so a
// process that never checks for updates maps neither QtNetwork nor the libraries it pulls in
// (Kerberos, GSSAPI, ...).
//
// Both sides are built from one tree by one compiler, so C++ types cross the boundary; the ABI
// number and the version refuse a module left over from another build.

#include "app/updates/FeedFetcher.h"

#include <memory>

namespace kivo {

// Raised whenever a type or function below changes shape.
inline constexpr int kFeedFetchModuleAbi = 1;

struct FeedFetchModuleApi {
    int abi = 0;
    const char* version = ""; // the project's version and build number, "0.1.0+1"
    std::unique_ptr<FeedFetcher> (*makeFetcher)() = nullptr;
};

} // namespace kivo

// The module's one exported symbol: a function returning its table (never null).
#define KIVO_FEED_FETCH_ENTRY "kivo_feed_fetch_module"
extern "C" {
using KivoFeedFetchEntry = const kivo::FeedFetchModuleApi* (*)();
}
