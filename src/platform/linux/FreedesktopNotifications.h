#pragma once

#include "platform/PlatformIntegration.h"

#include <QHash>
#include <QObject>

#include <optional>

/// Desktop notifications through org.freedesktop.Notifications on the session bus: Notify with the actions
/// "default" (a click on the body) and "open" (the button), the "desktop-entry" hint and the application name;
/// ActionInvoked and NotificationClosed come back as the toast's activation and dismissal. Calls never block the
/// main thread: a daemon that is missing or vanishes answers with an error later, and the toast's failure
/// callback runs then.
class FreedesktopNotifications : public QObject
{
    Q_OBJECT

public:
    /// `appName` is shown by the daemon, `desktopEntry` names the program's .desktop file (without ".desktop").
    FreedesktopNotifications(QString appName, QString desktopEntry, QObject* parent = nullptr);

    void show(const PlatformIntegration::Toast& toast, std::function<void(const QString& error)> failed);

    /// Text for the body: daemons that announce "body-markup" read the body as markup, so it is escaped for them.
    static QString bodyText(const QString& body, bool daemonParsesMarkup);
    /// The words of a NotificationClosed reason code.
    static QString closedReason(uint reason);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void connectSignals();

    QString m_appName;
    QString m_desktopEntry;
    bool m_connected = false;
    std::optional<bool> m_bodyMarkup;                // from GetCapabilities, once known
    QHash<uint, PlatformIntegration::Toast> m_shown; // by the daemon's id, until clicked or closed
};
