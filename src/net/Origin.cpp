#include "net/Origin.h"

#include <QHostAddress>

namespace Origin {

QString ofHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // QUrl gives IPv6 hosts without their brackets; an origin carries them.
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    const int port = url.port(defaultPort);
    return scheme + QStringLiteral("://") + host +
           (port == defaultPort ? QString() : QLatin1Char(':') + QString::number(port));
}

QString ofHttpUrl(const QString& url)
{
    return ofHttpUrl(QUrl(url, QUrl::StrictMode));
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace Origin
