#include "bridge/facilities/SystemOpener.h"

#include "platform/PlatformIntegration.h"

SystemOpener::SystemOpener(PlatformIntegration& platform)
    : m_platform(platform)
{
}

std::optional<QString> SystemOpener::openUrl(const QUrl& url)
{
    if (const auto refused = checkOpenable(url))
        return refused;
    return m_platform.openUrl(url);
}

std::optional<QString> SystemOpener::revealItemInDir(const QString& path)
{
    return m_platform.revealItemInDir(path);
}
