// The credential-store commands on a session bus where no Secret Service runs: every call answers at once that no
// store exists (the one case in which the page may keep its tokens in its owner-only file), instead of waiting
// for a service that nobody will start.

#include "bridge/CommandRegistry.h"
#include "secrets/SecretCommands.h"
#include "secrets/SecretStore.h"

#include <QApplication>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

class TestSecretsBus : public QObject
{
    Q_OBJECT

public:
    explicit TestSecretsBus(bool busStarted)
        : m_busStarted(busStarted)
    {
    }

private Q_SLOTS:
    void withoutSecretService_answersNoStore_data();
    void withoutSecretService_answersNoStore();

private:
    bool m_busStarted;
};

void TestSecretsBus::withoutSecretService_answersNoStore_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");
    QTest::newRow("get") << "secrets|get" << QJsonObject{{"key", "session:deviceToken"}};
    QTest::newRow("set") << "secrets|set" << QJsonObject{{"key", "session:deviceToken"}, {"value", "v"}};
    QTest::newRow("delete") << "secrets|delete" << QJsonObject{{"key", "session:deviceToken"}};
}

void TestSecretsBus::withoutSecretService_answersNoStore()
{
    if (!m_busStarted)
        QSKIP("dbus-daemon is not installed");
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    SecretStore store(QStringLiteral("com.halvern.app.test"));
    CommandRegistry registry;
    registerSecretCommands(registry, store);
    std::optional<CommandReply> reply;
    (*registry.find(command))({command, QStringLiteral("main"), args}, [&](const CommandReply& r) { reply = r; });
    QVERIFY(reply); // answered before returning: nothing waited for the bus to start a service
    QVERIFY(!reply->ok);
    QCOMPARE(reply->error, QStringLiteral("no credential store available: no Secret Service on the session bus"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // takes the -platform argument the test runner passes
    // A private session bus that knows no services at all (no service directories), so no keyring installed on
    // the machine can be started on it.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    config.open(QIODevice::WriteOnly);
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:tmpdir=" +
                 dir.path().toUtf8() +
                 "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    QProcess bus;
    bool started = false;
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (!daemon.isEmpty()) {
        bus.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (bus.waitForReadyRead(10000)) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
            started = true;
        }
    }
    TestSecretsBus test(started);
    const int status = QTest::qExec(&test, argc, argv);
    bus.terminate();
    bus.waitForFinished(5000);
    return status;
}

#include "tst_secrets_bus.moc"
