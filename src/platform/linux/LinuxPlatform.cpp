#include "platform/linux/LinuxPlatform.h"

#include "config/BuildConfig.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/XdgAutostart.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStandardPaths>
#include <QVariantMap>
#include <QWidget>

namespace {
// Kept on the window object itself, so the state ends with the window as on Windows.
constexpr const char* kCaptureProtectedProperty = "halvernCaptureProtected";
} // namespace

std::unique_ptr<PlatformIntegration> PlatformIntegration::create()
{
    return std::make_unique<LinuxPlatform>();
}

LinuxPlatform::LinuxPlatform() = default;
LinuxPlatform::~LinuxPlatform() = default;

void LinuxPlatform::showToast(const Toast& toast, std::function<void(const QString& error)> failed)
{
    // Made on first use, on the main thread, where the bus signals are then delivered.
    if (!m_notifications) {
        m_notifications = std::make_unique<FreedesktopNotifications>(QStringLiteral("Halvern"),
                                                                     QString::fromLatin1(BuildConfig::identifier));
    }
    m_notifications->show(toast, std::move(failed));
}

std::optional<QString> LinuxPlatform::registerLoginItem(const QString& programPath, const QStringList& arguments)
{
    return XdgAutostart::write(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), programPath,
                               arguments);
}

std::optional<QString> LinuxPlatform::setCaptureProtected(QWidget* window, bool protect)
{
    if (!window)
        return QStringLiteral("window not found");
    window->setProperty(kCaptureProtectedProperty, protect);
    return std::nullopt;
}

bool LinuxPlatform::isCaptureProtected(const QWidget* window) const
{
    return window && window->property(kCaptureProtectedProperty).toBool();
}

std::optional<QString> LinuxPlatform::showNotification(const QString& title, const QString& body)
{
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("desktop notifications are not available: no session bus");
    if (!bus.interface()->isServiceRegistered(service))
        return QStringLiteral("desktop notifications are not available: no notification service is running");
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    call << QStringLiteral("Halvern") << quint32(0) << QString() << title << body << QStringList() << QVariantMap()
         << qint32(-1);
    // Fire and forget: the main thread never waits on the notification daemon.
    bus.asyncCall(call);
    return std::nullopt;
}
