#include "desktop/SystemOpener.h"

#include "platform/PlatformIntegration.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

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
    if (!m_revealable.contains(normalised(path)))
        return QStringLiteral("only a file this program saved can be shown: %1").arg(path);
    return m_platform.revealItemInDir(path);
}

void SystemOpener::allowReveal(const QString& path)
{
    const QString clean = normalised(path);
    m_revealable.removeAll(clean);
    m_revealable.append(clean);
    while (m_revealable.size() > kMaxRevealable)
        m_revealable.removeFirst();
}
