#include "app/updates/FeedUrlPolicy.h"

#include <QHostAddress>

namespace kivo {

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
           QHostAddress(host).isLoopback();
}

QUrl signatureUrlFor(const QUrl& feedUrl) {
    QUrl signature = feedUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    signature.setPath(signature.path() + QLatin1String(".sig"));
    return signature;
}

} // namespace kivo
