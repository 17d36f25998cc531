#include "bridge/facilities/SystemOpener.h"
#include "platform/PlatformIntegration.h"
#include "platform/linux/BrowserCommand.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Commands = QList<QStringList>;

class TestOpener : public QObject
{
    Q_OBJECT

private slots:
    void browserVariable_data();
    void browserVariable();
    void openUrl_triesTheNextBrowserWhenOneCannotStart();
    void checkOpenable_data();
    void checkOpenable();
};

void TestOpener::browserVariable_data()
{
    const QString url = QStringLiteral("http://127.0.0.1:4010/auth/desktop?port=5&a=%73");
    QTest::addColumn<QString>("browser");
    QTest::addColumn<Commands>("commands");
    QTest::newRow("one program: the URL is appended") << "firefox" << Commands{{"firefox", url}};
    QTest::newRow("arguments and %s") << "firefox --new-tab %s" << Commands{{"firefox", "--new-tab", url}};
    QTest::newRow("%s inside an argument") << "chromium --app=%s" << Commands{{"chromium", "--app=" + url}};
    QTest::newRow("%% is a lone percent, and no %s appends")
        << "sh -c \"echo 100%%\"" << Commands{{"sh", "-c", "echo 100%", url}};
    QTest::newRow("entries in order, empty ones skipped")
        << "a::b %s:" << Commands{{"a", url}, {"b", url}};
    QTest::newRow("quoted path with a space") << "\"/opt/My Browser/run\" %s" << Commands{{"/opt/My Browser/run", url}};
    QTest::newRow("no shell: metacharacters stay words")
        << "echo %s;rm -rf x" << Commands{{"echo", url + ";rm", "-rf", "x"}};
    QTest::newRow("unset") << "" << Commands{};
    QTest::newRow("blank entries only") << " : " << Commands{};
}

void TestOpener::browserVariable()
{
    QFETCH(QString, browser);
    QFETCH(Commands, commands);
    QCOMPARE(BrowserCommand::commandsFor(browser, QStringLiteral("http://127.0.0.1:4010/auth/desktop?port=5&a=%73")),
             commands);
}

void TestOpener::openUrl_triesTheNextBrowserWhenOneCannotStart()
{
    QTemporaryDir dir;
    const QString script = dir.filePath("browser");
    const QString out = dir.filePath("opened");
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + out.toUtf8() + "\"\n");
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QByteArray saved = qgetenv("BROWSER");
    qputenv("BROWSER", (dir.filePath("missing") + " %s:" + script + " --new-window %s").toUtf8());
    const auto platform = PlatformIntegration::create();
    SystemOpener opener(*platform);
    const auto error = opener.openUrl(QUrl(QStringLiteral("https://example.com/a?b=c")));
    qputenv("BROWSER", saved);
    QCOMPARE(error, std::nullopt);

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("--new-window\nhttps://example.com/a?b=c\n"));
}

void TestOpener::checkOpenable_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("openable");
    QTest::newRow("https") << "https://example.com/guide?a=1" << true;
    QTest::newRow("http") << "http://127.0.0.1:4010/docs" << true;
    QTest::newRow("a mail address from a coach answer") << "mailto:marcus@northwind.example?subject=Pilot" << true;
    QTest::newRow("mailto without an address") << "mailto:" << false;
    QTest::newRow("http without a host") << "http:///etc/passwd" << false;
    QTest::newRow("a local file") << "file:///etc/passwd" << false;
    QTest::newRow("a custom handler") << "halvern://callback?code=1" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void TestOpener::checkOpenable()
{
    QFETCH(QString, url);
    QFETCH(bool, openable);
    const auto refused = Opener::checkOpenable(QUrl(url));
    QCOMPARE(!refused.has_value(), openable);
    if (refused)
        QVERIFY(refused->startsWith(QStringLiteral("not allowed to open url ")));
}

QTEST_MAIN(TestOpener)
#include "tst_opener.moc"
