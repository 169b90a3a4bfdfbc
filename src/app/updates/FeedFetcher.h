#pragma once

// Fetching one small document (the feed or its signature) for the updater.
//
// Threads: main thread only; `done` runs on the main thread, later, never inside fetch().

#include <QByteArray>
#include <QUrl>
#include <functional>
#include <string>

namespace kivo {

struct FetchResult {
    enum class Status {
        ok,           // a 2xx answer; `body` holds it
        httpError,    // the server answered with `httpStatus` (404, 500, ...)
        networkError, // no answer: connection refused, name not found, TLS failure, ...
        timedOut,     // no complete answer within the fetch deadline
        tooLarge,     // the answer exceeded the size cap
        refused,      // the address (or a redirect) is neither https nor loopback http
        unavailable,  // this process cannot fetch at all: its network module did not load
    };
    Status status = Status::networkError;
    int httpStatus = 0;
    QByteArray body;
    std::string detail; // for failures: the network layer's description, when it gave one
};

const char* toString(FetchResult::Status status);

// "HTTP 404", "timed out after 15 s", ...: the failure as one short phrase for a log line.
std::string describeFailure(const FetchResult& result);

class FeedFetcher {
public:
    using Done = std::function<void(FetchResult)>;
    virtual ~FeedFetcher() = default;
    // Starts one GET of `url`; `done` is called exactly once unless the fetcher is destroyed
    // first (then never).
    virtual void fetch(const QUrl& url, Done done) = 0;
};

} // namespace kivo
