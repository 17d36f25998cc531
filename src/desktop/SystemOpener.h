#pragma once

#include "desktop/Opener.h"

#include <QSet>

class PlatformIntegration;

/// The opener of the running desktop: refuses what may not be opened, and leaves the opening to the platform.
class SystemOpener : public Opener
{
public:
    explicit SystemOpener(PlatformIntegration& platform);

    std::optional<QString> openUrl(const QUrl& url) override;
    /// Shows `path` in the file manager only when a download of this run saved it (see allowReveal): the page
    /// cannot point the file manager at whatever path it likes.
    std::optional<QString> revealItemInDir(const QString& path) override;

    /// A file this run saved (a recording download) that the page may show in its folder. The most recent
    /// kMaxRevealable are kept.
    void allowReveal(const QString& path);
    static constexpr int kMaxRevealable = 100;

private:
    PlatformIntegration& m_platform;
    QStringList m_revealable; // absolute, clean paths, oldest first
};
