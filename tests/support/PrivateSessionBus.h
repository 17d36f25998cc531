#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// A private session bus for one test process that knows no services at all (no service directories), so nothing
/// installed on the machine (a keyring, a notification daemon) can be started on it. Start it before the first use
/// of QDBusConnection::sessionBus(): it sets DBUS_SESSION_BUS_ADDRESS.
class PrivateSessionBus
{
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();

    /// False when dbus-daemon is not installed or did not start.
    bool start();
    qint64 pid() const { return m_started ? m_daemon.processId() : 0; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    bool m_started = false;
};
