#include "platform/linux/FreedesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kBodyAction = QStringLiteral("default");
const QString kButtonAction = QStringLiteral("open");

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QString appName, QString desktopEntry, QObject* parent)
    : QObject(parent)
    , m_appName(std::move(appName))
    , m_desktopEntry(std::move(desktopEntry))
{
}

QString FreedesktopNotifications::bodyText(const QString& body, bool daemonParsesMarkup)
{
    // A meeting title is the service's text, not ours: shown as text, never as markup.
    return daemonParsesMarkup ? body.toHtmlEscaped() : body;
}

QString FreedesktopNotifications::closedReason(uint reason)
{
    switch (reason) {
    case 1:
        return QStringLiteral("expired");
    case 2:
        return QStringLiteral("dismissed by the user");
    case 3:
        return QStringLiteral("closed by the program");
    default:
        return QStringLiteral("undefined (%1)").arg(reason);
    }
}

void FreedesktopNotifications::connectSignals()
{
    if (m_connected)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_connected = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                              SLOT(onActionInvoked(uint, QString))) &&
                  bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                              SLOT(onNotificationClosed(uint, uint)));
}

void FreedesktopNotifications::show(const PlatformIntegration::Toast& toast,
                                    std::function<void(const QString& error)> failed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return failed(QStringLiteral("no session bus: %1").arg(bus.lastError().message()));
    connectSignals();

    QPointer<FreedesktopNotifications> self(this);
    auto notify = [self, toast, failed](bool bodyMarkup) {
        if (!self)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        // A plain notification (no button, nothing to call back) has no actions.
        const QStringList actions = toast.buttonLabel.isEmpty()
                                        ? QStringList()
                                        : QStringList{kBodyAction, toast.buttonLabel, kButtonAction, toast.buttonLabel};
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), self->m_desktopEntry);
        call << self->m_appName << quint32(0) << QString() << toast.title << bodyText(toast.body, bodyMarkup) << actions
             << hints << qint32(-1);
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), self.data());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, self.data(),
                         [self, toast, failed](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             const QDBusPendingReply<uint> reply = *w;
                             if (reply.isError()) {
                                 self->m_bodyMarkup.reset(); // the next daemon may be another one
                                 return failed(reply.error().message());
                             }
                             if (toast.activated || toast.dismissed)
                                 self->track(reply.value(), toast);
                         });
    };

    if (m_bodyMarkup)
        return notify(*m_bodyMarkup);
    // Ask once what the daemon does with the body; a daemon that does not answer gets escaped text (safe either way
    // for a title without markup characters).
    QDBusMessage capabilities =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(capabilities), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notify, failed](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError())
            return failed(reply.error().message()); // no daemon answers: do not wait for Notify to say so again
        m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        notify(*m_bodyMarkup);
    });
}

void FreedesktopNotifications::track(uint id, const PlatformIntegration::Toast& toast)
{
    if (m_shown.contains(id))
        m_shownOrder.removeOne(id); // the daemon reused an id it had closed without telling us
    m_shown.insert(id, toast);
    m_shownOrder.append(id);
    while (m_shownOrder.size() > kMaxTracked)
        m_shown.remove(m_shownOrder.takeFirst());
}

std::optional<PlatformIntegration::Toast> FreedesktopNotifications::untrack(uint id)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd())
        return std::nullopt;
    const PlatformIntegration::Toast toast = it.value();
    m_shown.erase(it);
    m_shownOrder.removeOne(id);
    return toast;
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    const std::optional<PlatformIntegration::Toast> toast = untrack(id);
    if (!toast)
        return; // another program's notification, or one already handled
    if (toast->activated)
        toast->activated(actionKey == kBodyAction ? std::nullopt : std::optional<QString>(actionKey));
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint reason)
{
    // A clicked notification closes too; its click was its answer, so only the ones never clicked count here.
    const std::optional<PlatformIntegration::Toast> toast = untrack(id);
    if (toast && toast->dismissed)
        toast->dismissed(closedReason(reason));
}
