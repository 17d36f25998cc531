#include "bridge/facilities/SystemOpener.h"
#include "platform/PlatformIntegration.h"
#include "platform/linux/BrowserCommand.h"
#include "updater/Relaunch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

using Commands = QList<QStringList>;

class TestOpener : public QObject
{
    Q_OBJECT

private slots:
    void browserVariable_data();
    void browserVariable();
    void openUrl_triesTheNextBrowserWhenOneCannotStart();
    void startedPrograms_inheritNoDescriptors_data();
    void startedPrograms_inheritNoDescriptors();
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

void TestOpener::startedPrograms_inheritNoDescriptors_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the browser for sign-in") << "browser";
    QTest::newRow("the restart after an update") << "restart";
}

void TestOpener::startedPrograms_inheritNoDescriptors()
{
    QFETCH(QString, how);
    // Descriptors opened without close-on-exec, as the web engine opens its IPC sockets and the profile its files.
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int file = ::open("/dev/null", O_RDONLY);
    QVERIFY(file > 2);
    const auto closeThem = qScopeGuard([&] {
        ::close(pair[0]);
        ::close(pair[1]);
        ::close(file);
    });

    // The child says who it is and stays; its descriptors are then read from outside, where reading them opens
    // nothing in the child.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("pid"));
    const QString script = QStringLiteral("echo $$ > '%1.tmp' && mv '%1.tmp' '%1' && exec sleep 30").arg(out);
    if (how == QLatin1String("browser")) {
        const QByteArray saved = qgetenv("BROWSER");
        qputenv("BROWSER", QStringLiteral("sh -c \"%1\" %s").arg(script).toUtf8());
        const auto platform = PlatformIntegration::create();
        SystemOpener opener(*platform);
        const auto error = opener.openUrl(QUrl(QStringLiteral("https://example.com/")));
        qputenv("BROWSER", saved);
        QCOMPARE(error, std::nullopt);
    } else {
        const Relaunch relaunch{QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, dir.path()};
        QVERIFY(relaunch.start());
    }

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile pidFile(out);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    QVERIFY(pid > 0);
    const auto endChild = qScopeGuard([pid] { ::kill(pid, SIGTERM); });
    QStringList inherited;
    for (const QString& fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.toInt() > 2)
            inherited.append(fd + QStringLiteral(" → ") +
                             QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd)).symLinkTarget());
    QVERIFY2(inherited.isEmpty(), qPrintable(QStringLiteral("inherited: ") + inherited.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestOpener)
#include "tst_opener.moc"
