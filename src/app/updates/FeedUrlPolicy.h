#pragma once

// Which addresses the updater may fetch, and where a feed's signature lives.

#include <QUrl>

namespace kivo {

// https to any host, or plain http to a loopback host (127.0.0.0/8, ::1, "localhost") for
// local testing. Everything else, including a relative or host-less address, is refused.
bool isFetchAllowed(const QUrl& url);

// The detached signature sits next to the feed: the feed's path with ".sig" appended (query and
// fragment dropped), e.g. https://host/kivo/feed.json → https://host/kivo/feed.json.sig.
QUrl signatureUrlFor(const QUrl& feedUrl);

} // namespace kivo
