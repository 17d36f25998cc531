#include "platform/win/WinPlatform.h"

#include <QDesktopServices>
#include <QFileInfo>

std::optional<QString> WinPlatform::openUrl(const QUrl& url)
{
    if (!QDesktopServices::openUrl(url))
        return QStringLiteral("could not open %1 in the default browser").arg(url.toString());
    return std::nullopt;
}

std::optional<QString> WinPlatform::revealItemInDir(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("path does not exist: %1").arg(path);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath())))
        return QStringLiteral("could not open the folder of %1").arg(path);
    return std::nullopt;
}
