#pragma once

#include "bridge/facilities/Opener.h"

/// The opener of the running desktop (QDesktopServices; the freedesktop file manager interface on Linux).
class SystemOpener : public Opener
{
public:
    std::optional<QString> openUrl(const QUrl& url) override;
    std::optional<QString> revealItemInDir(const QString& path) override;
};
