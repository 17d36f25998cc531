// Serving the embedded web UI on app://localhost/: the path rules (history routes get index.html, assets their own
// MIME type, nothing outside the root), a real page load through the engine that reaches the host bridge, and the
// page's confinement (its content policy, no way out of app://localhost).

#include "RawHttpServer.h"

#include "app/AppAssets.h"
#include "app/AppInfoCommands.h"
#include "app/AppSchemeHandler.h"
#include "app/ContentPolicy.h"
#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Dispatcher.h"
#include "bridge/EventHub.h"
#include "config/AppConfig.h"
#include "config/BuildConfig.h"
#include "windows/AppPage.h"
#include "windows/PageEnvironment.h"
#include "windows/PageScripts.h"
#include "windows/WebWindow.h"
#include "windows/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QTest::qWait(10);
    return result;
}

} // namespace

class TestScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void paths_data();
    void paths();
    void pageLoad_historyRouteReachesTheBridge();
    void contentPolicy_data();
    void contentPolicy();
    void page_neverLeavesTheApp();

private:
    struct Page
    {
        QWebEngineProfile profile; // off the record
        AppSchemeHandler handler;
        CommandRegistry registry;
        Dispatcher dispatcher;
        EventHub hub;
        PageScripts scripts;
        QList<QUrl> opened;
        WindowRegistry windows;

        explicit Page(const QString& uiRoot);
        ~Page() { windows.closeAll(); }
        WebWindow* open(const QString& route);
    };

    QTemporaryDir m_ui;
};

namespace {
AppConfig testConfig()
{
    AppConfig config;
    config.apiBaseUrl = QStringLiteral("http://127.0.0.1:4010");
    return config;
}
} // namespace

TestScheme::Page::Page(const QString& uiRoot)
    : handler(AppAssets(uiRoot), ContentPolicy::forServiceOrigins(testConfig().serviceOrigins()))
    , dispatcher((AppInfoCommands::registerCommands(registry), registry), CapabilityTable::defaultTable())
    , scripts(testConfig(), QStringLiteral("linux"), false)
    , windows({&profile, AppSchemeHandler::rootUrl(), &dispatcher, &hub, &scripts,
               [this](const QUrl& url) { opened.append(url); }})
{
    profile.installUrlSchemeHandler(AppSchemeHandler::scheme, &handler);
}

WebWindow* TestScheme::Page::open(const QString& route)
{
    WindowOptions options;
    options.label = QStringLiteral("widget");
    options.route = route;
    options.size = QSize(460, 240);
    QString error;
    WebWindow* window = windows.create(options, &error);
    if (!window)
        return nullptr;
    QSignalSpy loaded(window->page(), &QWebEnginePage::loadFinished);
    if (!loaded.wait(20000) || !loaded.at(0).at(0).toBool())
        return nullptr;
    return window;
}

void TestScheme::initTestCase()
{
    // Besides the app's own module script, the document holds what a strict policy must stop: an inline script,
    // an inline handler and (in the module) eval.
    writeFile(m_ui.filePath("index.html"),
              "<!doctype html><html><head><title>entry</title><script type=\"module\" src=\"/assets/app.js\"></script>"
              "<script>window.__inline = true;</script>"
              "</head><body><img src=\"/missing.png\" onerror=\"window.__handler = true\">"
              "<a id=\"out\" href=\"https://example.com/help\">help</a></body></html>");
    writeFile(m_ui.filePath("assets/app.js"),
              "document.title = 'app:' + location.pathname;"
              "try { window.__eval = eval('true'); } catch (e) { window.__eval = false; }");
    writeFile(m_ui.filePath("assets/app.css"), "body{}");
    writeFile(m_ui.filePath("logos/halvern-small.svg"), "<svg/>");
    writeFile(m_ui.filePath("fonts/poppins.woff2"), "w");
}

void TestScheme::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file"); // empty: nothing served
    QTest::addColumn<QByteArray>("mime");
    QTest::newRow("root") << "/"
                          << "index.html" << QByteArray("text/html");
    QTest::newRow("entry document") << "/index.html"
                                    << "index.html" << QByteArray("text/html");
    QTest::newRow("widget route") << "/widget/abc"
                                  << "index.html" << QByteArray("text/html");
    QTest::newRow("live route, trailing slash") << "/live/abc/"
                                                << "index.html" << QByteArray("text/html");
    QTest::newRow("module script") << "/assets/app.js"
                                   << "assets/app.js" << QByteArray("text/javascript");
    QTest::newRow("style sheet") << "/assets/app.css"
                                 << "assets/app.css" << QByteArray("text/css");
    QTest::newRow("logo") << "/logos/halvern-small.svg"
                          << "logos/halvern-small.svg" << QByteArray("image/svg+xml");
    QTest::newRow("font") << "/fonts/poppins.woff2"
                          << "fonts/poppins.woff2" << QByteArray("font/woff2");
    QTest::newRow("widget route, dotted id") << "/widget/abc.def"
                                             << "index.html" << QByteArray("text/html");
    QTest::newRow("live route, dotted id and tab") << "/live/abc.def.ghi/analysis"
                                                   << "index.html" << QByteArray("text/html");
    QTest::newRow("live route, id ending like a file") << "/live/meeting.js"
                                                       << "index.html" << QByteArray("text/html");
    QTest::newRow("missing asset") << "/assets/gone.js"
                                   << "" << QByteArray();
    QTest::newRow("missing nested asset") << "/assets/chunks/gone.css"
                                          << "" << QByteArray();
    QTest::newRow("climbing out") << "/../../etc/passwd"
                                  << "" << QByteArray();
    QTest::newRow("climbing inside") << "/assets/../index.html"
                                     << "index.html" << QByteArray("text/html");
}

void TestScheme::paths()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(QByteArray, mime);
    const auto asset = AppAssets(m_ui.path()).resolve(path);
    if (file.isEmpty()) {
        QVERIFY(!asset);
        return;
    }
    QVERIFY(asset);
    QCOMPARE(QDir(m_ui.path()).relativeFilePath(asset->filePath), file);
    QCOMPARE(asset->mimeType, mime);
}

void TestScheme::pageLoad_historyRouteReachesTheBridge()
{
    Page app(m_ui.path());
    WebWindow* window = app.open(QStringLiteral("widget/abc"));
    QVERIFY(window);

    // index.html served for the route, its module script loaded from the same origin with the right type.
    QTRY_COMPARE_WITH_TIMEOUT(window->page()->title(), QStringLiteral("app:/widget/abc"), 10000);
    QCOMPARE(evaluate(window->page(), "window.__HALVERN__.label").toString(), QStringLiteral("widget"));
    QCOMPARE(evaluate(window->page(), "window.__HALVERN__.config.apiBaseUrl").toString(),
             QStringLiteral("http://127.0.0.1:4010"));
    QCOMPARE(evaluate(window->page(), "window.__HALVERN__.platform.captureProtectionSupported").toBool(), false);
    QCOMPARE(evaluate(window->page(), "window.__HALVERN__.platform.os").toString(), QStringLiteral("linux"));

    // A call through the real channel: the start script's promise gives the bridge object.
    evaluate(window->page(), "window.__answers = [];"
                             "window.__HALVERN__.bridge.then(function (b) {"
                             "  b.reply.connect(function (id, ok, json) { window.__answers.push([id, ok, json]); });"
                             "  b.invoke('1', 'app|version', '{}');"
                             "  b.invoke('2', 'window|close', '{}');"
                             "}); true;");
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(window->page(), "window.__answers.length").toInt(), 2, 10000);
    QCOMPARE(evaluate(window->page(), "JSON.stringify(window.__answers)").toString(),
             QStringLiteral("[[\"1\",true,\"\\\"%1\\\"\"],[\"2\",false,\"\\\"Command window|close not found\\\"\"]]")
                 .arg(QLatin1String(BuildConfig::version)));

    // The content policy let the app's module run and nothing else: no inline script, handler or eval.
    QCOMPARE(
        evaluate(window->page(), "[typeof window.__inline, typeof window.__handler, window.__eval].join()").toString(),
        QStringLiteral("undefined,undefined,false"));
}

void TestScheme::contentPolicy_data()
{
    QTest::addColumn<QStringList>("origins");
    QTest::addColumn<QString>("connectSrc");
    QTest::newRow("the service only") << QStringList{QStringLiteral("https://api.halvern.example")}
                                      << QStringLiteral("connect-src 'self' https://api.halvern.example;");
    QTest::newRow("development loopback origins")
        << QStringList{QStringLiteral("http://127.0.0.1:4010"), QStringLiteral("http://localhost:5173")}
        << QStringLiteral("connect-src 'self' http://127.0.0.1:4010 http://localhost:5173;");
    QTest::newRow("no service configured") << QStringList{} << QStringLiteral("connect-src 'self';");
}

void TestScheme::contentPolicy()
{
    QFETCH(QStringList, origins);
    QFETCH(QString, connectSrc);
    const QString policy = QString::fromUtf8(ContentPolicy::forServiceOrigins(origins));
    QVERIFY2(policy.contains(connectSrc), qPrintable(policy));
    QVERIFY(policy.contains(QStringLiteral("script-src 'self';")));
    QVERIFY(!policy.contains(QStringLiteral("unsafe-eval")));
    QVERIFY(!policy.contains(QStringLiteral("script-src 'self' 'unsafe-inline'")));

    // The meta element comes first in the head, before any script it governs.
    const QByteArray html =
        ContentPolicy::applyTo("<html><HEAD lang=x><script src=a.js></script></head></html>", "default-src 'self'");
    QCOMPARE(html, QByteArray("<html><HEAD lang=x><meta http-equiv=\"Content-Security-Policy\" "
                              "content=\"default-src 'self'\"><script src=a.js></script></head></html>"));
}

void TestScheme::page_neverLeavesTheApp()
{
    RawHttpServer foreign;
    QVERIFY(foreign.listen());
    foreign.respondWith(
        RawResponse()
            .send(RawResponse::head(200, "OK", {"Content-Type: text/html", "Content-Length: 13"}) + "<p>evil</p>\r\n")
            .close());
    Page app(m_ui.path());
    WebWindow* window = app.open(QStringLiteral("live/abc"));
    QVERIFY(window);
    const QUrl start = window->page()->url();

    // Told by the host side, by the page's script, or through a clicked link: the window stays on the app and no
    // request reaches the other site. The link and the script's location change (the engine reports both as a
    // link) go to the system browser; the host-side load and the new window go nowhere.
    // One navigation at a time: in the engine a navigation started while another is pending supersedes it (one
    // asked for by the host wins over one the page started), and the lost one never reaches the window at all.
    evaluate(window->page(), QStringLiteral("location.href = '%1'; true").arg(foreign.url("/script.html").toString()));
    QTRY_COMPARE_WITH_TIMEOUT(app.opened.size(), 1, 10000);
    evaluate(window->page(), "document.getElementById('out').click(); true");
    QTRY_COMPARE_WITH_TIMEOUT(app.opened.size(), 2, 10000);
    QCOMPARE(app.opened, (QList<QUrl>{foreign.url(QStringLiteral("/script.html")),
                                      QUrl(QStringLiteral("https://example.com/help"))}));
    evaluate(window->page(), "window.open('https://example.com/popup'); true");
    QSignalSpy refused(window->page(), &QWebEnginePage::loadFinished);
    window->page()->load(foreign.url(QStringLiteral("/evil.html")));
    QVERIFY(refused.wait(10000));
    QCOMPARE(refused.at(0).at(0).toBool(), false);
    QTest::qWait(300);
    QCOMPARE(window->page()->url(), start);
    QCOMPARE(foreign.acceptedConnections(), 0);
    QVERIFY(AppPage::isAppUrl(start));
    QCOMPARE(evaluate(window->page(), "typeof window.__HALVERN__").toString(), QStringLiteral("object"));
}

int main(int argc, char** argv)
{
    AppSchemeHandler::registerScheme(); // before the application object, as in the program
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestScheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scheme.moc"
