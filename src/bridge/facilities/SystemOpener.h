#pragma once

#include "bridge/facilities/Opener.h"

class PlatformIntegration;

/// The opener of the running desktop: refuses what may not be opened, and leaves the opening to the platform.
class SystemOpener : public Opener
{
public:
    explicit SystemOpener(PlatformIntegration& platform);

    std::optional<QString> openUrl(const QUrl& url) override;
    std::optional<QString> revealItemInDir(const QString& path) override;

private:
    PlatformIntegration& m_platform;
};
