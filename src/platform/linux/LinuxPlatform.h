#pragma once

#include "platform/PlatformIntegration.h"

#include <memory>

class FreedesktopNotifications;

/// Linux desktops: the login item is an XDG autostart entry, notifications go to org.freedesktop.Notifications.
/// X11 and Wayland offer no way to keep a window out of screen captures, so capture protection is a stand-in that
/// remembers the requested state per window and says that it is not supported.
class LinuxPlatform : public PlatformIntegration
{
public:
    QString osName() const override { return QStringLiteral("linux"); }
    std::optional<QString> registerLoginItem(const QString& programPath, const QStringList& arguments) override;

    bool captureProtectionSupported() const override { return false; }
    std::optional<QString> setCaptureProtected(QWidget* window, bool protect) override;
    bool isCaptureProtected(const QWidget* window) const override;

    std::optional<QString> openUrl(const QUrl& url) override;
    std::optional<QString> revealItemInDir(const QString& path) override;
    /// On X11: whether the screen's compositing-manager selection (_NET_WM_CM_S<n>) has an owner. Wayland always
    /// composites; other platforms (offscreen) do not. HALVERN_COMPOSITOR=1 or 0 overrides the answer (tests).
    bool compositing(const QWidget* window) const override;

    std::optional<QString> showNotification(const QString& title, const QString& body) override;
    void showToast(const Toast& toast, std::function<void(const QString& error)> failed) override;

    LinuxPlatform();
    ~LinuxPlatform() override;

private:
    void showPlainNotification(const QString& title, const QString& body);

    std::unique_ptr<FreedesktopNotifications> m_notifications;
};
