// The credential-store commands: argument and key-name errors come before the store is touched, and without a
// session bus every call answers at once instead of waiting for a Secret Service that cannot reply. A bare X
// session counts as having no session bus: the store must not start one for the display, whose keyring would wait
// for a password prompt that nobody answers.

#include "bridge/CommandRegistry.h"
#include "secrets/SecretCommands.h"
#include "secrets/SecretStore.h"

#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSecrets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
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
    QProcess m_display;    ///< a virtual X display, as a bare X session has
    QString m_displayName; ///< empty when Xvfb is not installed
    QTemporaryDir m_home;  ///< the session's home and runtime directory: no bus socket in it
};

void TestSecrets::initTestCase()
{
    registerSecretCommands(m_registry, m_store);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    m_display.start(
        xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (m_display.waitForReadyRead(20000))
        m_displayName = QLatin1Char(':') + QString::fromLatin1(m_display.readLine().trimmed());
}

void TestSecrets::cleanupTestCase()
{
    m_display.terminate();
    m_display.waitForFinished(5000);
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
    QTest::addColumn<bool>("bareX");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");

    // The bare X session comes first: a process keeps the first session bus it connected to, or failed to.
    const QList<std::pair<const char*, bool>> sessions = {{"bare X session", true}, {"bus disabled", false}};
    for (const auto& [session, bareX] : sessions) {
        QTest::addRow("%s: get", session) << bareX << "secrets|get" << QJsonObject{{"key", "session:deviceToken"}};
        QTest::addRow("%s: set", session)
            << bareX << "secrets|set" << QJsonObject{{"key", "session:deviceToken"}, {"value", "v"}};
        QTest::addRow("%s: delete", session)
            << bareX << "secrets|delete" << QJsonObject{{"key", "session:deviceToken"}};
    }
}

void TestSecrets::withoutSessionBus_answersAtOnce()
{
    QFETCH(bool, bareX);
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    if (bareX) {
        if (m_displayName.isEmpty())
            QSKIP("Xvfb is not installed");
        // A display and nothing else: no bus address, no bus socket in the runtime directory.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DISPLAY", m_displayName.toLocal8Bit());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_home.path().toLocal8Bit());
    } else {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    const std::optional<CommandReply> reply = call(command, args);
    QVERIFY(reply);
    QVERIFY(!reply->ok);
    QVERIFY2(reply->error.startsWith(QStringLiteral("no credential store available")), qPrintable(reply->error));
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
