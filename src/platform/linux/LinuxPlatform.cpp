#include "platform/linux/LinuxPlatform.h"

#include "config/BuildConfig.h"
#include "platform/linux/FreedesktopNotifications.h"

#include <cstdio>
#include "platform/linux/XdgAutostart.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStandardPaths>
#include <QVariantMap>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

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

void LinuxPlatform::showPlainNotification(const QString& title, const QString& body)
{
    // Through the same daemon client as the toasts, so the body is escaped for a daemon that reads markup: a page's
    // "<a href=…>" or "<img src=…>" is shown as text, never as a link or a remote image.
    Toast plain;
    plain.title = title;
    plain.body = body;
    showToast(plain, [](const QString& error) {
        std::fprintf(stderr, "[notification] could not show a notification: %s\n", qPrintable(error));
    });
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

namespace {

// The X screen number of DISPLAY (":1" is screen 0, ":1.2" screen 2). Monitors joined by RandR share one screen.
int x11ScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int number = display.mid(dot + 1).toInt(&ok);
    return ok ? number : 0;
}

bool x11CompositorRunning()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // A compositing manager announces itself by owning this selection (EWMH, "Compositing managers").
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, name.size(), name.constData()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false; // nobody ever made the atom, so nobody owns the selection
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool LinuxPlatform::compositing(const QWidget* window) const
{
    Q_UNUSED(window)
    const QByteArray forced = qgetenv("HALVERN_COMPOSITOR");
    if (forced == "1")
        return true;
    if (forced == "0")
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform == QLatin1String("xcb"))
        return x11CompositorRunning();
    return false;
}

std::optional<QString> LinuxPlatform::showNotification(const QString& title, const QString& body)
{
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("desktop notifications are not available: no session bus");
    if (!bus.interface()->isServiceRegistered(service))
        return QStringLiteral("desktop notifications are not available: no notification service is running");
    // Fire and forget: the main thread never waits on the notification daemon.
    showPlainNotification(title, body);
    return std::nullopt;
}
