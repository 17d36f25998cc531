#include "bridge/facilities/Opener.h"

std::optional<QString> Opener::checkOpenable(const QUrl& url)
{
    // A URL from the page could otherwise run a local program or open a file (file:, smb:, custom handlers).
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QStringLiteral("not allowed to open url %1: only http and https URLs can be opened").arg(url.toString());
    return std::nullopt;
}
