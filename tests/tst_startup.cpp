// Start-up pieces that decide what the user sees: "--hidden", the login item, which arguments are deep links, the
// build settings and their environment overrides, the context built on its own thread.

#include "app/AppContext.h"
#include "app/DeepLinks.h"
#include "app/LaunchArguments.h"
#include "app/Tray.h"
#include "bridge/EventHub.h"
#include "config/AppConfig.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/PlatformIntegration.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <pthread.h>

// Qt Test runs each private slot as a test function; a slot named X_data fills a table of rows,
// and the slot X then runs once per row, reading the columns with QFETCH.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hiddenArgument_data();
    void hiddenArgument();
    void immediateAnswer_data();
    void immediateAnswer();
    void loginItem_isWrittenAndRewritten();
    void loginItem_quotesAnUnusualProgramPath();
    void loginItem_failureIsReported();
    void deepLinks_data();
    void deepLinks();
    void deepLinks_laterStartReachesThePages();
    void buildSettings_environmentOverrides();
    void context_isBuiltOnItsOwnThread();
    void tray_menuAndLeftClick();
    void tray_withoutApplicationIcon_fails();
};

// Only an exact, case-sensitive "--hidden" counts, anywhere after the program path and even when
// repeated. A value suffix, a single dash, a leading space or different case does not count.
void TestStartup::hiddenArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("none") << QStringList{"/usr/bin/halvern"} << false;
    QTest::newRow("login start") << QStringList{"/usr/bin/halvern", "--hidden"} << true;
    QTest::newRow("twice") << QStringList{"/usr/bin/halvern", "--hidden", "--hidden"} << true;
    // The flag after a link is still found, so the scan does not stop at the first argument that
    // is not an option.
    QTest::newRow("after a deep link") << QStringList{"/usr/bin/halvern", "halvern://live/abc", "--hidden"} << true;
    QTest::newRow("other case") << QStringList{"/usr/bin/halvern", "--Hidden"} << false;
    QTest::newRow("with a value") << QStringList{"/usr/bin/halvern", "--hidden=true"} << false;
    QTest::newRow("single dash") << QStringList{"/usr/bin/halvern", "-hidden"} << false;
    QTest::newRow("padded") << QStringList{"/usr/bin/halvern", " --hidden"} << false;
}

void TestStartup::hiddenArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, hidden);
    QCOMPARE(LaunchArguments::startsHidden(arguments), hidden);
}

// An empty answerStart means no immediate answer is expected and the program goes on to start.
// Otherwise the answer must begin with that text, and the version row's text comes from the
// "1.2.3" passed in the test.
void TestStartup::immediateAnswer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answerStart");
    QTest::newRow("version") << QStringList{"/usr/bin/halvern", "--version"} << "halvern 1.2.3\n";
    QTest::newRow("help") << QStringList{"/usr/bin/halvern", "--help"} << "Usage: halvern ";
    QTest::newRow("plain start") << QStringList{"/usr/bin/halvern"} << QString();
    QTest::newRow("login start") << QStringList{"/usr/bin/halvern", "--hidden"} << QString();
    // A link is always a start, whatever follows it.
    QTest::newRow("link first") << QStringList{"/usr/bin/halvern", "halvern://live/a", "--version"} << QString();
    // The link's path contains the text "--version", yet the whole argument is a link, so the
    // option is not seen.
    QTest::newRow("link that says version") << QStringList{"/usr/bin/halvern", "halvern://live/--version"} << QString();
}

void TestStartup::immediateAnswer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, answerStart);
    const auto answer = LaunchArguments::immediateAnswer(arguments, QStringLiteral("1.2.3"));
    // The result is an optional: when answerStart is empty it must hold nothing, and otherwise it
    // must hold a value with the expected prefix.
    if (answerStart.isEmpty()) {
        QVERIFY(!answer);
    } else {
        QVERIFY(answer);
        // On failure, QVERIFY2 prints the actual answer next to the failed check.
        QVERIFY2(answer->startsWith(answerStart), qPrintable(*answer));
    }
}

void TestStartup::loginItem_isWrittenAndRewritten()
{
    QTemporaryDir config;
    // XDG_CONFIG_HOME is set before any registration, so the entry lands in the temporary
    // directory at the path built below rather than in the real configuration. The variable is not
    // restored afterwards.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const auto platform = PlatformIntegration::create();
    const QString entry = config.filePath("autostart/com.halvern.app.desktop");

    // registerLoginItem returns nothing on success, so the negation expects no error.
    QVERIFY(!platform->registerLoginItem("/opt/halvern/halvern", {"--hidden"}));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Each expected key is matched with newlines on both sides, so it must appear as a whole line.
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    QVERIFY(text.contains("\nExec=/opt/halvern/halvern --hidden\n"));
    // The desktop skips the entry once the program is uninstalled.
    QVERIFY(text.contains("\nTryExec=/opt/halvern/halvern\n"));

    // The user deletes it (or edits it); the next start puts it back as it was.
    QVERIFY(QFile::remove(entry));
    QVERIFY(!platform->registerLoginItem("/opt/halvern/halvern", {"--hidden"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The rewritten file must equal the first one exactly, not merely contain the same keys.
    QCOMPARE(QString::fromUtf8(file.readAll()), text);
    file.close();

    // A user-edited entry with Hidden=true is replaced by the full original text on the next
    // registration, not merged with it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Desktop Entry]\nHidden=true\n");
    file.close();
    QVERIFY(!platform->registerLoginItem("/opt/halvern/halvern", {"--hidden"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), text);
}

void TestStartup::loginItem_quotesAnUnusualProgramPath()
{
    // Desktop entry rules: reserved characters force quotes, and inside quotes " ` $ \ are escaped; the value is then
    // a string in which every backslash is doubled. A literal % is written %%.
    QCOMPARE(XdgAutostart::execLine("/home/a b/halvern", {"--hidden"}),
             QStringLiteral("\"/home/a b/halvern\" --hidden"));
    // Worked example: "$" inside quotes gets one backslash, and doubling backslashes then makes
    // two in the file, which is four in this C++ literal. "%" becomes "%%", and the path is quoted
    // because it holds reserved characters.
    QCOMPARE(XdgAutostart::execLine("/home/$x/100%/halvern", {"--hidden"}),
             QStringLiteral("\"/home/\\\\$x/100%%/halvern\" --hidden"));
}

void TestStartup::loginItem_failureIsReported()
{
    QTemporaryDir config;
    // A file where the autostart directory should be: the entry cannot be written.
    QFile blocker(config.filePath("autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // write takes the configuration directory as an argument, so this test does not depend on
    // XDG_CONFIG_HOME. A regular file named "autostart" blocks the directory, and write must
    // return a non-empty message.
    const auto error = XdgAutostart::write(config.path(), "/opt/halvern/halvern", {"--hidden"});
    QVERIFY(error.has_value());
    QVERIFY(!error->isEmpty());
}

// Links are the arguments after the program path whose scheme is exactly halvern or halvern-dev,
// kept in their original order. The halvern2 and halvern-1 rows show that matching a prefix is not
// enough.
void TestStartup::deepLinks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("none") << QStringList{"/usr/bin/halvern", "--hidden"} << QStringList{};
    QTest::newRow("live link") << QStringList{"/usr/bin/halvern", "halvern://live/abc?tab=analysis"}
                               << QStringList{"halvern://live/abc?tab=analysis"};
    QTest::newRow("dev scheme") << QStringList{"/usr/bin/halvern", "halvern-dev://live/abc"}
                                << QStringList{"halvern-dev://live/abc"};
    QTest::newRow("several, in order") << QStringList{"/usr/bin/halvern", "halvern://live/a", "--hidden",
                                                      "halvern://sessions"}
                                       << QStringList{"halvern://live/a", "halvern://sessions"};
    QTest::newRow("other schemes") << QStringList{"/usr/bin/halvern", "https://live/abc", "halvern2://x",
                                                  "halvern-1://x"}
                                   << QStringList{};
    // The first element is always the program path, so it is never taken as a link, even when it
    // looks like one.
    QTest::newRow("program path is not a link") << QStringList{"halvern://live/abc"} << QStringList{};
}

void TestStartup::deepLinks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, urls);
    QCOMPARE(DeepLinks::urlsIn(arguments), urls);
}

void TestStartup::deepLinks_laterStartReachesThePages()
{
    EventHub hub;
    QSignalSpy events(&hub, &EventHub::broadcast);
    // The constructor reads the first start's arguments, and currentUrls reports the links found
    // there.
    DeepLinks links({"/usr/bin/halvern", "halvern://live/first"}, hub);
    QCOMPARE(links.currentUrls(), QStringList{"halvern://live/first"});

    // Arguments without links must emit nothing, so the pages get no empty event.
    links.handleArguments({"/usr/bin/halvern", "--hidden"}); // nothing to deliver
    QCOMPARE(events.count(), 0);
    links.handleArguments({"/usr/bin/halvern", "halvern://live/abc"});
    QCOMPARE(events.count(), 1);
    // The broadcast carries an event name and a JSON array of the new URLs as text.
    QCOMPARE(events.at(0), (QVariantList{"deep-link://new-url", "[\"halvern://live/abc\"]"}));
    // Links from a later start are sent as an event only; they do not replace the first start's
    // currentUrls.
    QCOMPARE(links.currentUrls(), QStringList{"halvern://live/first"});
}

void TestStartup::buildSettings_environmentOverrides()
{
    QProcessEnvironment env;
    env.insert("HALVERN_API_BASE_URL", "http://127.0.0.1:5555");
    env.insert("HALVERN_UPDATE_MANIFEST_URL", "");
    env.insert("HALVERN_UPDATE_PUBLIC_KEY", "attacker-key");
    env.insert("HALVERN_EXTRA_LOOPBACK_ORIGINS", "http://localhost:5173, https://evil.example");
    // With an empty environment, the values are the compiled-in ones, which serve as the baseline
    // for both builds.
    const AppConfig compiled = AppConfig::fromBuild(QProcessEnvironment(), true);

    // A development build (the tests' and the README's) takes the overrides...
    const AppConfig development = AppConfig::fromBuild(env, true);
    QCOMPARE(development.apiBaseUrl, QStringLiteral("http://127.0.0.1:5555"));
    // A variable that is set but empty still counts as an override.
    QCOMPARE(development.updateManifestUrl, QString()); // set but empty still overrides
    QCOMPARE(development.updatePublicKey, QStringLiteral("attacker-key"));
    // No variable names the web app URL, so it keeps its compiled value.
    QCOMPARE(development.webAppBaseUrl, compiled.webAppBaseUrl);
    // ...and extra origins only on loopback.
    QCOMPARE(development.serviceOrigins(),
             (QStringList{QStringLiteral("http://127.0.0.1:5555"), QStringLiteral("http://localhost:5173")}));

    // A release build keeps what was compiled in, the update key above all, and says once why.
    const QRegularExpression told(QStringLiteral("^\\[config\\] release build"));
    // ignoreMessage expects the next call to emit the warning. failOnWarning then fails the test
    // if the second call emits it again, so the warning must be given once per process.
    QTest::ignoreMessage(QtWarningMsg, told);
    const AppConfig release = AppConfig::fromBuild(env, false);
    QTest::failOnWarning(told);
    AppConfig::fromBuild(env, false);
    QCOMPARE(release.apiBaseUrl, compiled.apiBaseUrl);
    QCOMPARE(release.updateManifestUrl, compiled.updateManifestUrl);
    QCOMPARE(release.updatePublicKey, compiled.updatePublicKey);
    QCOMPARE(release.extraLoopbackOrigins, QStringList());
}

void TestStartup::context_isBuiltOnItsOwnThread()
{
    QString threadError;
    QString error;
    // No web UI is compiled into the tests: required, it is an error; not required, the context builds.
    QVERIFY(!AppContext::buildOnLargeStack(true, &threadError, &error));
    QVERIFY(threadError.isEmpty());
    QCOMPARE(error, QStringLiteral("the embedded web UI has no index.html"));

    const auto context = AppContext::buildOnLargeStack(false, &threadError, &error);
    QVERIFY(context.has_value());
    QVERIFY(context->capabilities.allows("widget", "open_widget_window"));
    QCOMPARE(context->uiRoot, QStringLiteral(":/ui"));

    // Where it runs: not on the calling thread, and on a stack of 8 MiB even where threads get 1 MiB by default
    // (made so here, so a thread left at the default size shows).
    pthread_attr_t defaults;
    // The process default stack is lowered to 1 MiB, so a thread started with default attributes
    // would fail the 8 MiB check. The scope guard restores the defaults even when a later QCOMPARE
    // returns early.
    QCOMPARE(pthread_getattr_default_np(&defaults), 0);
    pthread_attr_t small = defaults;
    QCOMPARE(pthread_attr_setstacksize(&small, 1024 * 1024), 0);
    QCOMPARE(pthread_setattr_default_np(&small), 0);
    const auto restore = qScopeGuard([&] { pthread_setattr_default_np(&defaults); });

    QThread* builtOn = nullptr;
    size_t stackSize = 0;
    // This overload runs the given builder on the new thread, which lets the test record where it
    // ran and how large its stack is.
    const auto watched = AppContext::buildOnLargeStack(
        [&](AppContext& out) {
            builtOn = QThread::currentThread();
            pthread_attr_t attributes;
            // pthread_getattr_np reports the running thread's actual stack size. The attributes
            // object is destroyed after use.
            if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
                pthread_attr_getstacksize(&attributes, &stackSize);
                pthread_attr_destroy(&attributes);
            }
            // The builder delegates to the real build with the web UI not required, so it succeeds
            // as it did above.
            return AppContext::build(out, false);
        },
        &threadError, &error);
    QVERIFY(watched.has_value());
    QVERIFY(builtOn != nullptr);
    QVERIFY(builtOn != QThread::currentThread());
    // On failure, the measured stack size is printed.
    QVERIFY2(stackSize >= size_t(8 * 1024 * 1024), qPrintable(QString::number(stackSize)));
}

void TestStartup::tray_menuAndLeftClick()
{
    // A window icon is set first because create fails without one, as the last test shows.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    QApplication::setWindowIcon(QIcon(pixmap));
    Tray tray;
    // create returns nullopt on success and an error message otherwise.
    QCOMPARE(tray.create(), std::nullopt);
    QSignalSpy show(&tray, &Tray::showRequested);
    QSignalSpy quit(&tray, &Tray::quitRequested);

    // The menu has exactly two actions in this order, both enabled and with no shortcut.
    const QList<QAction*> items = tray.menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->objectName(), QStringLiteral("show"));
    QCOMPARE(items.at(0)->text(), QStringLiteral("Show Halvern"));
    QCOMPARE(items.at(1)->objectName(), QStringLiteral("quit"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("Quit"));
    QVERIFY(items.at(0)->isEnabled() && items.at(1)->isEnabled());
    QVERIFY(items.at(0)->shortcut().isEmpty() && items.at(1)->shortcut().isEmpty());
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Halvern"));
    QCOMPARE(tray.icon()->contextMenu(), tray.menu());

    // Only a released left click reveals; a double click, middle click or context request does not.
    for (auto reason : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Context})
        Q_EMIT tray.icon()->activated(reason);
    QCOMPARE(show.count(), 0);
    Q_EMIT tray.icon()->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(show.count(), 1);

    // The menu's show action emits the same showRequested as a left click, so the count rises to
    // 2.
    items.at(0)->trigger();
    QCOMPARE(show.count(), 2);
    QCOMPARE(quit.count(), 0);
    items.at(1)->trigger();
    QCOMPARE(quit.count(), 1);
}

void TestStartup::tray_withoutApplicationIcon_fails()
{
    // The application icon is shared across test functions, so it is cleared here after the
    // previous test set one.
    QApplication::setWindowIcon(QIcon());
    Tray tray;
    QCOMPARE(tray.create(), QStringLiteral("the application has no default window icon for the tray"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
