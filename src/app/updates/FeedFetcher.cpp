#include "app/updates/FeedFetcher.h"

namespace kivo {

const char* toString(FetchResult::Status status) {
    switch (status) {
    case FetchResult::Status::ok:
        return "ok";
    case FetchResult::Status::httpError:
        return "httpError";
    case FetchResult::Status::networkError:
        return "networkError";
    case FetchResult::Status::timedOut:
        return "timedOut";
    case FetchResult::Status::tooLarge:
        return "tooLarge";
    case FetchResult::Status::refused:
        return "refused";
    case FetchResult::Status::unavailable:
        return "unavailable";
    }
    return "unknown";
}

std::string describeFailure(const FetchResult& result) {
    switch (result.status) {
    case FetchResult::Status::ok:
        return "no failure";
    case FetchResult::Status::httpError:
        return "HTTP " + std::to_string(result.httpStatus);
    case FetchResult::Status::networkError:
    case FetchResult::Status::timedOut:
    case FetchResult::Status::tooLarge:
    case FetchResult::Status::refused:
    case FetchResult::Status::unavailable:
        return result.detail;
    }
    return result.detail;
}

} // namespace kivo
