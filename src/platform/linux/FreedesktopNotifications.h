#pragma once

#include "platform/PlatformIntegration.h"

#include <QHash>
#include <QList>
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

    /// How many shown toasts are remembered for their click or close. A daemon that never reports the close (one
    /// that restarted, or keeps notifications until the user clears them) must not make the list grow all day:
    /// past this, the oldest is forgotten, long gone from the screen.
    static constexpr int kMaxTracked = 64;
    int trackedToasts() const { return int(m_shown.size()); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void connectSignals();
    void track(uint id, const PlatformIntegration::Toast& toast);
    /// The toast shown as `id`, no longer tracked, or nothing when it is not ours or already handled.
    std::optional<PlatformIntegration::Toast> untrack(uint id);

    QString m_appName;
    QString m_desktopEntry;
    bool m_connected = false;
    std::optional<bool> m_bodyMarkup;                // from GetCapabilities, once known
    QHash<uint, PlatformIntegration::Toast> m_shown; // by the daemon's id, until clicked or closed
    QList<uint> m_shownOrder;                        // the same ids, oldest first
};
