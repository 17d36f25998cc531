#include "auth_bridge/BrowserOpener.h"

#include <QDesktopServices>

BrowserOpener systemBrowserOpener()
{
    return [](const QUrl& url) -> std::optional<QString> {
        // openUrl only says whether a handler accepted the URL; there is no error text to pass on.
        if (!url.isValid())
            return QStringLiteral("Failed to open %1: not a valid URL").arg(url.toString());
        if (!QDesktopServices::openUrl(url))
            return QStringLiteral("Failed to open %1 in the default browser").arg(url.toString());
        return std::nullopt;
    };
}
