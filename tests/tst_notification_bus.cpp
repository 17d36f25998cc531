// Desktop notifications over a private session bus with a stand-in notification daemon: a click on a toast reaches
// its callback, and a daemon that never reports closing its notifications does not make the host remember every
// toast it ever showed.

#include "PrivateSessionBus.h"
#include "platform/linux/FreedesktopNotifications.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

/// The daemon's side of org.freedesktop.Notifications: answers Notify with a new id each time and never closes
/// anything by itself.
class FakeDaemon : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    uint lastId = 0;

public Q_SLOTS:
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    uint Notify(const QString&, uint, const QString&, const QString&, const QString&, const QStringList&,
                const QVariantMap&, int)
    {
        return ++lastId;
    }
};

class TestNotificationBus : public QObject
{
    Q_OBJECT

public:
    explicit TestNotificationBus(bool busStarted)
        : m_busStarted(busStarted)
    {
    }

private Q_SLOTS:
    void unclosedToasts_areForgottenOldestFirst();

private:
    bool m_busStarted;
};

void TestNotificationBus::unclosedToasts_areForgottenOldestFirst()
{
    if (!m_busStarted)
        QSKIP("dbus-daemon is not installed");
    QDBusConnection daemonBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("daemon"));
    FakeDaemon daemon;
    QVERIFY(daemonBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &daemon,
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(daemonBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    FreedesktopNotifications notifications(QStringLiteral("Halvern"), QStringLiteral("com.halvern.app"));
    QList<uint> clicked; // the daemon's ids, by the order of Notify calls
    const uint shown = FreedesktopNotifications::kMaxTracked * 3;
    for (uint i = 1; i <= shown; ++i) {
        PlatformIntegration::Toast toast;
        toast.title = QStringLiteral("Meeting %1").arg(i);
        toast.buttonLabel = QStringLiteral("Open");
        toast.activated = [&clicked, i](const std::optional<QString>&) { clicked.append(i); };
        notifications.show(toast, [](const QString& error) { QFAIL(qPrintable(error)); });
        // In batches: the bus allows a client only so many calls waiting for their answer.
        if (i % 32 == 0)
            QTRY_COMPARE(daemon.lastId, i);
    }
    QTRY_COMPARE(daemon.lastId, shown);
    QTRY_COMPARE(notifications.trackedToasts(), FreedesktopNotifications::kMaxTracked);

    // The newest still answer their click; the oldest are forgotten.
    auto click = [&](uint id) {
        daemonBus.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                  QStringLiteral("org.freedesktop.Notifications"),
                                                  QStringLiteral("ActionInvoked"))
                       << id << QStringLiteral("default"));
    };
    click(1);
    click(shown);
    QTRY_COMPARE(clicked, QList<uint>{shown});
    QCOMPARE(notifications.trackedToasts(), FreedesktopNotifications::kMaxTracked - 1);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // takes the -platform argument the test runner passes
    PrivateSessionBus bus;
    const bool started = bus.start();
    TestNotificationBus test(started);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notification_bus.moc"
