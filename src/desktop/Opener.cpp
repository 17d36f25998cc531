#include "desktop/Opener.h"

std::optional<QString> Opener::checkOpenable(const QUrl& url)
{
    // A URL from the page could otherwise run a local program or open a file (file:, smb:, custom handlers).
    // A mail address is the one other kind: coach answers link to people, and the mail program only drafts.
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && url.host().isEmpty() && url.path().contains(QLatin1Char('@'));
    if (!url.isValid() || !(web || mail))
        return QStringLiteral("not allowed to open url %1: only http, https and mailto URLs can be opened").arg(url.toString());
    return std::nullopt;
}
