#pragma once

#include "platform/PlatformIntegration.h"

/// Windows: the login item is a value in the current user's Run key (enabled under StartupApproved), capture
/// protection is the window's display affinity (exclude-from-capture 0x11, none 0).
class WinPlatform : public PlatformIntegration
{
public:
    QString osName() const override { return QStringLiteral("windows"); }
    std::optional<QString> registerLoginItem(const QString& programPath, const QStringList& arguments) override;

    bool captureProtectionSupported() const override { return true; }
    std::optional<QString> setCaptureProtected(QWidget* window, bool protect) override;
    bool isCaptureProtected(const QWidget* window) const override;

    std::optional<QString> openUrl(const QUrl& url) override;
    std::optional<QString> revealItemInDir(const QString& path) override;

    std::optional<QString> showNotification(const QString& title, const QString& body) override;
    void showToast(const Toast& toast, std::function<void(const QString& error)> failed) override;
};
