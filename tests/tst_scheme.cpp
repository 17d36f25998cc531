// Serving the embedded web UI on app://localhost/: the path rules (history routes get index.html, assets their own
// MIME type, nothing outside the root), and a real page load through the engine that reaches the host bridge.

#include "app/AppAssets.h"
#include "app/AppConfig.h"
#include "app/AppSchemeHandler.h"
#include "app/PageEnvironment.h"
#include "app/PageScripts.h"
#include "app/WebWindow.h"
#include "app/WindowRegistry.h"
#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Dispatcher.h"
#include "bridge/EventHub.h"
#include "bridge/facilities/AppInfoFacility.h"
#include "config/BuildConfig.h"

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

private:
    QTemporaryDir m_ui;
};

void TestScheme::initTestCase()
{
    writeFile(m_ui.filePath("index.html"),
              "<!doctype html><html><head><title>entry</title><script type=\"module\" src=\"/assets/app.js\"></script>"
              "</head><body></body></html>");
    writeFile(m_ui.filePath("assets/app.js"), "document.title = 'app:' + location.pathname;");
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
    QWebEngineProfile profile; // off the record
    AppSchemeHandler handler{AppAssets(m_ui.path())};
    profile.installUrlSchemeHandler(AppSchemeHandler::scheme, &handler);
    CommandRegistry registry;
    AppInfoFacility::registerCommands(registry);
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    EventHub hub;
    AppConfig config;
    config.apiBaseUrl = QStringLiteral("http://127.0.0.1:4010");
    const PageScripts scripts(config, false);
    WindowRegistry windows({&profile, AppSchemeHandler::rootUrl(), &dispatcher, &hub, &scripts});

    WindowOptions options;
    options.label = QStringLiteral("widget");
    options.route = QStringLiteral("widget/abc");
    options.size = QSize(460, 240);
    QString error;
    WebWindow* window = windows.create(options, &error);
    QVERIFY2(window, qPrintable(error));
    QSignalSpy loaded(window->page(), &QWebEnginePage::loadFinished);
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.at(0).at(0).toBool(), true);

    // index.html served for the route, its module script loaded from the same origin with the right type.
    QTRY_COMPARE_WITH_TIMEOUT(window->page()->title(), QStringLiteral("app:/widget/abc"), 10000);
    QCOMPARE(evaluate(window->page(), "window.__HALVERN__.label").toString(), QStringLiteral("widget"));
    QCOMPARE(evaluate(window->page(), "window.__HALVERN__.config.apiBaseUrl").toString(),
             QStringLiteral("http://127.0.0.1:4010"));
    QCOMPARE(evaluate(window->page(), "window.__HALVERN__.platform.captureProtectionSupported").toBool(), false);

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

    windows.closeAll();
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
