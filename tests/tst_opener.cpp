#include "desktop/SystemOpener.h"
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

namespace {

// Records what reached the desktop instead of starting a file manager.
class RecordingPlatform : public PlatformIntegration
{
public:
    QStringList revealed;
    QString osName() const override { return QStringLiteral("linux"); }
    std::optional<QString> registerLoginItem(const QString&, const QStringList&) override { return std::nullopt; }
    bool captureProtectionSupported() const override { return false; }
    std::optional<QString> setCaptureProtected(QWidget*, bool) override { return std::nullopt; }
    bool isCaptureProtected(const QWidget*) const override { return false; }
    std::optional<QString> openUrl(const QUrl&) override { return std::nullopt; }
    std::optional<QString> revealItemInDir(const QString& path) override
    {
        revealed.append(path);
        return std::nullopt;
    }
    std::optional<QString> showNotification(const QString&, const QString&) override { return std::nullopt; }
    void showToast(const Toast&, std::function<void(const QString&)>) override {}
};

} // namespace

class TestOpener : public QObject
{
    Q_OBJECT

private slots:
    void browserVariable_data();
    void browserVariable();
    void openUrl_triesTheNextBrowserWhenOneCannotStart();
    void checkOpenable_data();
    void checkOpenable();
    void reveal_onlyWhatADownloadSaved();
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

void TestOpener::reveal_onlyWhatADownloadSaved()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("Acme call.wav"));
    QVERIFY(QFile(saved).open(QIODevice::WriteOnly));
    RecordingPlatform platform;
    SystemOpener opener(platform);

    // Existing files the page names are not shown until a download saved them.
    for (const QString& path : {saved, QStringLiteral("/etc/passwd"), QDir::homePath()}) {
        const auto error = opener.revealItemInDir(path);
        QVERIFY(error && error->startsWith(QStringLiteral("only a file this program saved can be shown")));
    }
    QVERIFY(platform.revealed.isEmpty());

    opener.allowReveal(saved);
    QCOMPARE(opener.revealItemInDir(dir.path() + QStringLiteral("/./Acme call.wav")), std::nullopt);
    QCOMPARE(platform.revealed.size(), 1);
    QVERIFY(opener.revealItemInDir(dir.path()));

    // Only the most recent ones are remembered.
    for (int i = 0; i < SystemOpener::kMaxRevealable; ++i)
        opener.allowReveal(dir.filePath(QStringLiteral("other %1.wav").arg(i)));
    QVERIFY(opener.revealItemInDir(saved));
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
