/*
 * Runs a dbus-daemon of its own for the test process. start() writes a session bus config into a
 * temporary directory, launches the daemon in the foreground with it and exports the address it
 * prints; the destructor stops it. The config names no service directories and its policy allows
 * any send, any name ownership and eavesdropping, so only the test's own peers appear on the bus.
 */
#include "PrivateSessionBus.h"

#include <QFile>
#include <QStandardPaths>

PrivateSessionBus::~PrivateSessionBus()
{
    // There is nothing to stop when start() failed or was never called.
    if (!m_started)
        return;
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

bool PrivateSessionBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_dir.isValid())
        return false;
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:tmpdir=" +
                 m_dir.path().toUtf8() +
                 "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // --print-address=1 makes the daemon write its address to stdout once it listens; if no line
    // arrives within ten seconds, the bus counts as not started.
    if (!m_daemon.waitForReadyRead(10000))
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_daemon.readLine().trimmed());
    m_started = true;
    return true;
}
