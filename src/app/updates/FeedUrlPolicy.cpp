#include "app/updates/FeedUrlPolicy.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>

namespace kivo {
namespace {

// A numeric loopback address: 127.0.0.0/8, ::1, or 127.x.x.x mapped into IPv6 (::ffff:127.x.x.x).
// Read with the C library rather than QtNetwork, which the tray process does not load until an
// update fetch needs it. `host` is QUrl's normalised form (IPv6 without brackets).
bool isLoopbackAddress(const QString& host) {
    const QByteArray text = host.toLatin1();
    std::array<unsigned char, 16> bytes{};
    if (inet_pton(AF_INET, text.constData(), bytes.data()) == 1) {
        return bytes[0] == 127;
    }
    if (inet_pton(AF_INET6, text.constData(), bytes.data()) != 1) {
        return false;
    }
    constexpr std::array<unsigned char, 16> kLoopback6{0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 0, 1};
    constexpr std::array<unsigned char, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return bytes == kLoopback6 ||
           (std::memcmp(bytes.data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0 &&
            bytes[12] == 127);
}

} // namespace

bool isFetchAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() != QLatin1String("http")) {
        return false;
    }
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           isLoopbackAddress(host);
}

QUrl signatureUrlFor(const QUrl& feedUrl) {
    QUrl signature = feedUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    signature.setPath(signature.path() + QLatin1String(".sig"));
    return signature;
}

} // namespace kivo
