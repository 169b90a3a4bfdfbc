#pragma once

// FeedFetcher over QtNetwork: one GET with a deadline and a size cap, following at most a few
// redirects and only to addresses the fetch policy allows (FeedUrlPolicy.h).
//
// Each fetch uses its own network access manager, freed when the fetch ends, so that between
// checks no connection, cache or timer stays alive to wake the process.
//
// Threads: main thread only (needs a running Qt event loop).

#include "app/updates/FeedFetcher.h"

#include <QObject>
#include <QSslConfiguration>
#include <chrono>
#include <cstdint>
#include <optional>

namespace kivo {

struct FetchLimits {
    std::chrono::milliseconds deadline{15000}; // whole fetch, connecting included
    std::int64_t maxBytes = 64 * 1024;         // body after decompression
    int maxRedirects = 5;
};

class NetworkFeedFetcher final : public QObject, public FeedFetcher {
    Q_OBJECT
public:
    explicit NetworkFeedFetcher(FetchLimits limits = {}, QObject* parent = nullptr);
    void fetch(const QUrl& url, Done done) override;

    // Replaces the TLS settings of later fetches (by default the system's, with its certificate
    // authorities, read at the first fetch). Tests use it to trust their own authority.
    void setTlsConfiguration(const QSslConfiguration& tls) { tls_ = tls; }

private:
    FetchLimits limits_;
    // Empty until set: the system's default is only asked for when a fetch needs it, because
    // asking loads the TLS library (megabytes of resident memory in a tray that may never
    // check for updates).
    std::optional<QSslConfiguration> tls_;
};

} // namespace kivo
