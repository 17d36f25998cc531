// The credential-store commands: argument and key-name errors come before the store is touched, and without a
// session bus every call answers at once instead of waiting for a Secret Service that cannot reply.

#include "bridge/CommandRegistry.h"
#include "secrets/SecretCommands.h"
#include "secrets/SecretStore.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

class TestSecrets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void withoutSessionBus_answersAtOnce_data();
    void withoutSessionBus_answersAtOnce();

private:
    /// The reply, if the command answered before returning: every answer here must be immediate, since a reply that
    /// needs the event loop would be a wait on the credential store.
    std::optional<CommandReply> call(const QString& command, const QJsonObject& args);

    SecretStore m_store{QStringLiteral("com.halvern.app.test")};
    CommandRegistry m_registry;
};

void TestSecrets::initTestCase()
{
    // No session bus, whatever the machine running the tests has.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    registerSecretCommands(m_registry, m_store);
}

std::optional<CommandReply> TestSecrets::call(const QString& command, const QJsonObject& args)
{
    std::optional<CommandReply> reply;
    if (const CommandHandler* handler = m_registry.find(command))
        (*handler)({command, QStringLiteral("main"), args}, [&](const CommandReply& r) { reply = r; });
    return reply;
}

void TestSecrets::refusesBadArguments_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing key") << "secrets|get" << QJsonObject{}
                                 << "invalid args `key` for command `secrets|get`: command secrets|get missing "
                                    "required key key";
    QTest::newRow("key with a slash") << "secrets|delete" << QJsonObject{{"key", "../session"}}
                                      << "invalid args `key` for command `secrets|delete`: not a valid secret name";
    QTest::newRow("empty key") << "secrets|get" << QJsonObject{{"key", ""}}
                               << "invalid args `key` for command `secrets|get`: not a valid secret name";
    QTest::newRow("missing value") << "secrets|set" << QJsonObject{{"key", "session:deviceToken"}}
                                   << "invalid args `value` for command `secrets|set`: command secrets|set missing "
                                      "required key value";
}

void TestSecrets::refusesBadArguments()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    QFETCH(QString, error);
    const std::optional<CommandReply> reply = call(command, args);
    QVERIFY(reply);
    QVERIFY(!reply->ok);
    QCOMPARE(reply->error, error);
}

void TestSecrets::withoutSessionBus_answersAtOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");

    QTest::newRow("get") << "secrets|get" << QJsonObject{{"key", "session:deviceToken"}};
    QTest::newRow("set") << "secrets|set" << QJsonObject{{"key", "session:deviceToken"}, {"value", "v"}};
    QTest::newRow("delete") << "secrets|delete" << QJsonObject{{"key", "session:deviceToken"}};
}

void TestSecrets::withoutSessionBus_answersAtOnce()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    const std::optional<CommandReply> reply = call(command, args);
    QVERIFY(reply);
    QVERIFY(!reply->ok);
    QVERIFY2(reply->error.startsWith(QStringLiteral("no credential store available")), qPrintable(reply->error));
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
