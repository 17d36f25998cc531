// The credential-store commands on a session bus where no Secret Service runs: every call answers that no store
// exists (the one case in which the page may keep its tokens in its owner-only file), instead of waiting for a
// service that nobody will start; and on a bus that stops answering, every call still answers within its deadline.

#include "PrivateSessionBus.h"
#include "bridge/CommandRegistry.h"
#include "secrets/SecretCommands.h"
#include "secrets/SecretStore.h"

#include <QApplication>
#include <QDBusConnection>
#include <QScopeGuard>
#include <QJsonObject>
#include <QTest>

#include <csignal>

class TestSecretsBus : public QObject
{
    Q_OBJECT

public:
    TestSecretsBus(bool busStarted, qint64 busPid)
        : m_busStarted(busStarted)
        , m_busPid(busPid)
    {
    }

private Q_SLOTS:
    void withoutSecretService_answersNoStore_data();
    void withoutSecretService_answersNoStore();
    void stoppedBus_answersWithinTheDeadline();

private:
    /// The command's reply, waited for on the event loop (the bus is asked off this thread); nothing when none came.
    static std::optional<CommandReply> call(SecretStore& store, const QString& command, const QJsonObject& args);

    bool m_busStarted;
    qint64 m_busPid;
};

std::optional<CommandReply> TestSecretsBus::call(SecretStore& store, const QString& command, const QJsonObject& args)
{
    CommandRegistry registry;
    registerSecretCommands(registry, store);
    auto reply = std::make_shared<std::optional<CommandReply>>();
    (*registry.find(command))({command, QStringLiteral("main"), args}, [reply](const CommandReply& r) {
        *reply = r;
    });
    // Three times the store's deadline, and still long before D-Bus's own timeout of 25 seconds.
    (void)QTest::qWaitFor([&] { return reply->has_value(); }, 9000);
    return *reply;
}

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
    const std::optional<CommandReply> reply = call(store, command, args);
    QVERIFY(reply);
    QVERIFY(!reply->ok);
    QCOMPARE(reply->error, QStringLiteral("no credential store available: no Secret Service on the session bus"));
}

void TestSecretsBus::stoppedBus_answersWithinTheDeadline()
{
    if (!m_busStarted)
        QSKIP("dbus-daemon is not installed");
    // Connected first, then the daemon stops answering (a hung desktop session): the probe's questions time out,
    // which counts as a store that may exist, and the keychain's own call would then wait for D-Bus's whole timeout.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QCOMPARE(::kill(pid_t(m_busPid), SIGSTOP), 0);
    const auto resume = qScopeGuard([this] { ::kill(pid_t(m_busPid), SIGCONT); });

    SecretStore store(QStringLiteral("com.halvern.app.test"));
    const std::optional<CommandReply> reply =
        call(store, QStringLiteral("secrets|set"), {{"key", "session:deviceToken"}, {"value", "v"}});
    QVERIFY(reply);
    QVERIFY(!reply->ok);
    // A store that did not answer is failing, not absent: the page keeps the token in memory, not in its file.
    QVERIFY2(reply->error.startsWith(QStringLiteral("credential store error:")), qPrintable(reply->error));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // takes the -platform argument the test runner passes
    PrivateSessionBus bus;
    const bool started = bus.start();
    TestSecretsBus test(started, bus.pid());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secrets_bus.moc"
