#include "RecordingEventSink.h"

#include "auth_bridge/AuthBridge.h"
#include "auth_bridge/AuthBridgeCommands.h"
#include "auth_bridge/SuccessPage.h"
#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Json.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QMutex>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

/// A blocking loopback client, so a test can half-close its side and still read the reply (a browser never does,
/// but it is the only way to see what the listener writes after an empty request).
class RawClient
{
public:
    // Closes only a socket that connectTo() created.
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    /// false when nothing listens on `port`.
    bool connectTo(quint16 port)
    {
        // SOCK_CLOEXEC keeps this client's own descriptor out of child processes, which
        // sockets_areNotInherited relies on.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A blocking connect that fails when nothing listens; portIsClosed() relies on that.
        return ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    void send(const QByteArray& bytes)
    {
        // MSG_NOSIGNAL makes a write to a reset connection return an error instead of raising
        // SIGPIPE; the comparison then fails the test.
        QCOMPARE_EQ(::send(m_fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL), bytes.size());
    }
    // Half-close: the listener sees end of input but can still write its reply.
    void finishSending() { ::shutdown(m_fd, SHUT_WR); }
    /// Everything until the listener closes the connection.
    QByteArray readAll()
    {
        // A ten-second receive timeout bounds the wait if the listener never closes; recv then
        // returns -1 and whatever had arrived is returned.
        timeval timeout{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        QByteArray all;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // 0 means the listener closed, below 0 means an error, reset or timeout; either ends
            // the read.
            if (n <= 0)
                return all;
            all.append(buffer, n);
        }
    }

private:
    int m_fd = -1;
};

// Owns the sink, the registry and the opener's state for one test. Destroying it closes the
// listeners it started, as twoListeners_onlyTheCalledOneDelivers checks.
struct Harness
{
    RecordingEventSink events;
    CommandRegistry registry;
    QMutex openedMutex;
    QList<QUrl> opened;
    std::optional<QString> openerError;

    // The opener lambda records each address under the mutex and returns openerError, which is
    // null unless a test sets it, as the opener's result.
    explicit Harness(SignInListener::Limits limits = quickLimits())
    {
        registerAuthBridgeCommands(
            registry, events,
            [this](const QUrl& url) {
                QMutexLocker lock(&openedMutex);
                opened.append(url);
                return openerError;
            },
            limits);
    }

    /// Short enough that a test of a slow client takes a moment, long enough for any loopback write.
    static SignInListener::Limits quickLimits()
    {
        SignInListener::Limits limits;
        // With a one-second read limit, a silent or slow client is refused after about a second.
        limits.readTimeoutMs = 1'000;
        limits.pollSliceMs = 50;
        return limits;
    }

    CommandReply call(const QString& command, const QJsonObject& args = {},
                      const QString& window = QStringLiteral("main"))
    {
        // Stays empty unless the responder runs before the call returns; in that case the result
        // is the failure "no reply".
        std::optional<CommandReply> reply;
        (*registry.find(command))({command, window, args}, [&reply](const CommandReply& r) { reply = r; });
        return reply.value_or(CommandReply::failure(QStringLiteral("no reply")));
    }

    quint16 startServer(const QString& window = QStringLiteral("main"))
    {
        const CommandReply reply = call(QStringLiteral("start_oauth_server"), {}, window);
        // 0 stands for failure; a started listener's reply value is its port number.
        return reply.ok ? quint16(reply.value.toInt()) : 0;
    }

    QStringList callbackUrls() const
    {
        QStringList urls;
        for (const auto& e : events.entries(QStringLiteral("oauth://url")))
            urls.append(Json::parse(e.payload).value_or(QJsonValue()).toString());
        return urls;
    }
};

QString callback(quint16 port, const QString& target)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target);
}

bool portIsClosed(quint16 port)
{
    RawClient probe;
    // A refused connect means nothing listens on the port.
    return !probe.connectTo(port);
}

/// What the descriptors of this process point at ("socket:[123]", "pipe:[4]", paths).
QStringList openDescriptors(const QString& fdDirectory = QStringLiteral("/proc/self/fd"))
{
    QStringList targets;
    // QDir::System is needed to list the symlinks under the fd directory, whose targets such as
    // sockets are not files; when QFileInfo gives no target, the link is read through QFile
    // instead.
    for (const QFileInfo& entry : QDir(fdDirectory).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        targets.append(entry.symLinkTarget().isEmpty() ? QFile::symLinkTarget(entry.filePath())
                                                        : entry.symLinkTarget());
    return targets;
}

int countSockets(const QStringList& descriptors)
{
    return int(std::count_if(descriptors.cbegin(), descriptors.cend(),
                             [](const QString& d) { return d.contains(QLatin1String("socket:")); }));
}

} // namespace

// Each slot builds its own Harness, so the listeners and events of one test never reach another.
class TestAuthBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestLine_data();
    void requestLine();
    void successPage_bytes();
    void successPage_inlinesTheSharedLogo();
    void startDesktopAuth_opensBrowserAtPort_data();
    void startDesktopAuth_opensBrowserAtPort();
    void startDesktopAuth_openerFailure_keepsListening();
    void argumentErrors_startNoListener_data();
    void argumentErrors_startNoListener();
    void twoListeners_onlyTheCalledOneDelivers();
    void callback_goesOnlyToTheWindowThatStartedTheSignIn();
    void overlongLineWithoutLineFeed_noEvent();
    void slowOrSilentClients_doNotBlockTheCallback();
    void refusals_areBounded();
    void uncalledListener_isReclaimed();
    void newestListener_isServedWhenAllThreadsWait();
    void sockets_areNotInherited();
};

void TestAuthBridge::requestLine_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("halfClose");
    QTest::addColumn<QString>("target"); // null: not the callback, refused

    // Percent escapes stay as sent: the event carries %2B and %20, not the decoded characters.
    const QString token = QStringLiteral("/callback?device_token=dt%2Bx%20y&user_id=u-7");
    QTest::newRow("CR LF, query kept byte for byte")
        << QByteArray("GET /callback?device_token=dt%2Bx%20y&user_id=u-7 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << false
        << token;
    QTest::newRow("bare LF gives the same payload")
        << QByteArray("GET /callback?device_token=dt%2Bx%20y&user_id=u-7 HTTP/1.1\nHost: 127.0.0.1\n\n") << false
        << token;
    // Leading spaces, a tab, U+3000, U+00A0 and a vertical tab all count as separators, and the
    // target comes out without any of them.
    QTest::newRow("runs of Unicode white space split the line")
        << QByteArray("  GET\t \xe3\x80\x80/a?user_id=1&device_token=2\xc2\xa0HTTP/1.1\x0b\r\n") << false
        << QStringLiteral("/a?user_id=1&device_token=2");
    QTest::newRow("any path, parameters in any order, others kept")
        << QByteArray("GET /?x=1&user_id=u&device_token=d HTTP/1.1\r\n") << false
        << QStringLiteral("/?x=1&user_id=u&device_token=d");
    QTest::newRow("non-ASCII target passes through")
        << QByteArray("GET /caf\xc3\xa9?device_token=\xe2\x82\xac&user_id=u HTTP/1.1\r\n") << false
        << QString::fromUtf8("/caf\xc3\xa9?device_token=\xe2\x82\xac&user_id=u");
    // Only the first line is decoded, so bad bytes in a later header do not spoil the callback.
    QTest::newRow("invalid bytes after the line are never read")
        << QByteArray("GET /ok?device_token=d&user_id=u HTTP/1.1\r\nX-Junk: \xff\xfe\r\n\r\n") << false
        << QStringLiteral("/ok?device_token=d&user_id=u");

    // Anything that is not the browser's callback: refused, and the real callback can still come.
    QTest::newRow("forged line cut off without LF")
        << QByteArray("GET /x?device_token=theirs&user_id=them HTTP/1.1") << true << QString();
    QTest::newRow("not a GET") << QByteArray("POST /x?device_token=d&user_id=u HTTP/1.1\r\n\r\n") << false
                               << QString();
    QTest::newRow("method in another case") << QByteArray("get /x?device_token=d&user_id=u HTTP/1.1\r\n") << false
                                            << QString();
    QTest::newRow("no user_id") << QByteArray("GET /x?device_token=d HTTP/1.1\r\n") << false << QString();
    QTest::newRow("empty device_token") << QByteArray("GET /x?device_token=&user_id=u HTTP/1.1\r\n") << false
                                        << QString();
    QTest::newRow("parameters in the path, not the query")
        << QByteArray("GET /device_token=d/user_id=u HTTP/1.1\r\n") << false << QString();
    QTest::newRow("lone CR is not a line end") << QByteArray("GET /a\rB HTTP/1.1\r\n") << false << QString();
    QTest::newRow("one part") << QByteArray("GET\r\n") << false << QString();
    QTest::newRow("empty line") << QByteArray("\r\n\r\n") << false << QString();
    QTest::newRow("nothing sent, peer closes") << QByteArray() << true << QString();
    // Invalid UTF-8 in the line is refused rather than replaced; the surrogate row below is
    // refused the same way.
    QTest::newRow("not UTF-8") << QByteArray("GET /?device_token=\xff&user_id=u HTTP/1.1\r\n\r\n") << false
                               << QString();
    QTest::newRow("UTF-8 surrogate encoding")
        << QByteArray("GET /\xed\xa0\x80?device_token=d&user_id=u HTTP/1.1\r\n") << false << QString();
}

void TestAuthBridge::requestLine()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, halfClose);
    QFETCH(QString, target);

    // Every row gets a fresh harness and listener, so rows share no state.
    Harness h;
    const quint16 port = h.startServer();
    QVERIFY(port != 0);

    RawClient peer;
    QVERIFY(peer.connectTo(port));
    // The empty row sends nothing; with halfClose, the listener then sees end of input before any
    // byte.
    if (!sent.isEmpty())
        peer.send(sent);
    if (halfClose)
        peer.finishSending();

    // A null target marks a row that must be refused: the peer gets the refusal page, no event is
    // sent, and a proper callback on the same port still succeeds afterwards.
    if (target.isNull()) {
        QCOMPARE(peer.readAll(), SuccessPage::refusalReply());
        QCOMPARE(h.events.count(), 0);
        // The listener keeps waiting: the browser's real callback still signs in.
        RawClient browser;
        QVERIFY(browser.connectTo(port));
        browser.send("GET /cb?device_token=mine&user_id=me HTTP/1.1\r\n\r\n");
        QCOMPARE(browser.readAll(), SuccessPage::reply());
        QCOMPARE(h.callbackUrls(), QStringList{callback(port, QStringLiteral("/cb?device_token=mine&user_id=me"))});
    } else {
        QCOMPARE(peer.readAll(), SuccessPage::reply());
        QCOMPARE(h.callbackUrls(), QStringList{callback(port, target)});
    }
    // After the callback the port closes: a second request (the browser asking for a page icon) finds nothing.
    QTRY_VERIFY(portIsClosed(port));
    // Exactly one event in either branch: the refused request adds none and the callback adds one.
    QCOMPARE(h.events.count(), 1);
}

void TestAuthBridge::successPage_bytes()
{
    // Read the reply as a browser would, without the page's own helpers: head, blank line, then the body.
    const QByteArray reply = SuccessPage::reply();
    // blank > 0 also rules out a reply that starts with the blank line.
    const qsizetype blank = reply.indexOf("\r\n\r\n");
    QVERIFY(blank > 0);
    const QList<QByteArray> head = reply.left(blank).split('\n');
    // The third line is compared with itself here and checked below, since its number depends on
    // the body; the last line has no CR because left(blank) stops before the blank line's CR LF.
    QCOMPARE(head, (QList<QByteArray>{"HTTP/1.1 200 OK\r", "Content-Type: text/html; charset=utf-8\r",
                                      head.value(2), "Connection: close"}));
    QVERIFY(head.value(2).startsWith("Content-Length: "));
    bool isNumber = false;
    // mid(16) skips "Content-Length: ", which is 16 bytes, and chopped(1) drops the CR.
    const qsizetype length = head.value(2).mid(16).chopped(1).toLongLong(&isNumber);
    QVERIFY(isNumber);
    const QByteArray body = reply.mid(blank + 4);
    QCOMPARE(length, body.size());
    QCOMPARE(body, SuccessPage::body());

    // The length counts bytes, not characters: the title's em dash is three bytes and one character, and it is
    // the page's only character outside ASCII.
    const QString text = QString::fromUtf8(body);
    QCOMPARE(length - text.size(), 2);
    QVERIFY(text.contains(QStringLiteral("<title>Halvern \u2014 Sign in successful</title>")));
    QVERIFY(text.contains(QStringLiteral("<html lang=\"en\">")));
    QVERIFY(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(text.contains(QStringLiteral("width=device-width")));
    QVERIFY(text.contains(QStringLiteral(">Sign in successful</h1>")));
    QVERIFY(text.contains(
        QStringLiteral("You're signed in to Halvern Desktop.<br>You can close this tab and return to the app.")));
    QVERIFY(text.contains(QStringLiteral(">AI Sales Coach Platform<")));
    QVERIFY(text.contains(QStringLiteral("setTimeout(function(){window.close();},12000);")));
    // The address with the device token in its query leaves the browser's history: the entry becomes the bare path.
    QVERIFY(text.contains(QStringLiteral("<script>history.replaceState(null,'',location.pathname);")));
    QVERIFY(text.contains(QStringLiteral("linear-gradient(135deg,#0f172a 0%,#1e293b 50%,#0f172a 100%)")));
    QVERIFY(text.contains(QStringLiteral("stroke=\"#22c55e\" stroke-width=\"2.5\"")));
}

void TestAuthBridge::successPage_inlinesTheSharedLogo()
{
    // The browser page shows the app's own "/logos/halvern-white.svg", inline.
    QFile file(QFINDTESTDATA("../ui/public/logos/halvern-white.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll().trimmed();
    QVERIFY(svg.startsWith("<svg"));
    QVERIFY(SuccessPage::body().contains("<div class=\"logo\">" + svg + "</div>"));
}

void TestAuthBridge::startDesktopAuth_opensBrowserAtPort_data()
{
    QTest::addColumn<QString>("bridgeUrl");
    QTest::addColumn<QString>("before"); // the address before the port

    QTest::newRow("plain") << QStringLiteral("http://127.0.0.1:4010/auth/desktop")
                           << QStringLiteral("http://127.0.0.1:4010/auth/desktop?port=");
    QTest::newRow("trailing slashes removed") << QStringLiteral("https://app.example/auth/desktop///")
                                              << QStringLiteral("https://app.example/auth/desktop?port=");
    // The port is appended with "?port=" even after an existing query, which yields a second '?',
    // and the row expects exactly that.
    QTest::newRow("an existing query gets a second ?") << QStringLiteral("https://app.example/auth/desktop?a=1")
                                                       << QStringLiteral("https://app.example/auth/desktop?a=1?port=");
}

void TestAuthBridge::startDesktopAuth_opensBrowserAtPort()
{
    QFETCH(QString, bridgeUrl);
    QFETCH(QString, before);

    Harness h;
    // The command starts a listener and opens the browser; the reply carries no value, so the port
    // is read from the opened address.
    const CommandReply reply = h.call(QStringLiteral("start_desktop_auth"), {{"bridgeUrl", bridgeUrl}});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QVERIFY(reply.value.isNull());
    QCOMPARE(h.opened.size(), 1);
    const QString address = h.opened.first().toString();
    QVERIFY2(address.startsWith(before), qPrintable(address));
    bool numeric = false;
    // Everything after the prefix must be the port; toUShort fails on extra characters and on
    // values above 65535.
    const quint16 port = address.mid(before.size()).toUShort(&numeric);
    QVERIFY(numeric && port != 0);

    // The browser comes back to exactly that port.
    RawClient browser;
    QVERIFY(browser.connectTo(port));
    browser.send("GET /done?device_token=t&user_id=u HTTP/1.1\r\n\r\n");
    QCOMPARE(browser.readAll(), SuccessPage::reply());
    QCOMPARE(h.callbackUrls(), QStringList{callback(port, QStringLiteral("/done?device_token=t&user_id=u"))});
}

void TestAuthBridge::startDesktopAuth_openerFailure_keepsListening()
{
    Harness h;
    h.openerError = QStringLiteral("no default browser");
    // The opener's error becomes the command's failure, yet the listener stays up.
    const CommandReply reply =
        h.call(QStringLiteral("start_desktop_auth"), {{"bridgeUrl", QStringLiteral("http://127.0.0.1:1/auth")}});
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, QStringLiteral("no default browser"));

    // The user may still paste the address into a browser by hand.
    const quint16 port = quint16(h.opened.first().query().section(QLatin1Char('='), 1).toUInt());
    RawClient browser;
    QVERIFY(browser.connectTo(port));
    browser.send("GET /late?device_token=t&user_id=u HTTP/1.1\r\n\r\n");
    QCOMPARE(browser.readAll(), SuccessPage::reply());
    QCOMPARE(h.callbackUrls(), QStringList{callback(port, QStringLiteral("/late?device_token=t&user_id=u"))});
}

void TestAuthBridge::argumentErrors_startNoListener_data()
{
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("error");

    // The missing-key text is spelled out in full, while the wrong-type text comes from
    // ArgReader::invalidArgs, so both message formats are pinned.
    QTest::newRow("missing") << QJsonObject{}
                             << QStringLiteral("invalid args `bridgeUrl` for command `start_desktop_auth`: "
                                               "command start_desktop_auth missing required key bridgeUrl");
    QTest::newRow("wrong type") << QJsonObject{{"bridgeUrl", 5}}
                                << ArgReader::invalidArgs(
                                       QStringLiteral("start_desktop_auth"), QStringLiteral("bridgeUrl"),
                                       QStringLiteral("invalid type: integer `5`, expected a string"));
}

void TestAuthBridge::argumentErrors_startNoListener()
{
    QFETCH(QJsonObject, args);
    QFETCH(QString, error);

    Harness h;
    const CommandReply reply = h.call(QStringLiteral("start_desktop_auth"), args);
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, error);
    // The arguments are rejected before the opener is ever called.
    QVERIFY(h.opened.isEmpty());
}

void TestAuthBridge::twoListeners_onlyTheCalledOneDelivers()
{
    // Held by pointer so the harness, with its listeners, can be destroyed partway through the
    // test.
    auto h = std::make_unique<Harness>();
    const quint16 first = h->startServer();
    const quint16 second = h->startServer();
    // Each start gives a separate listener on a separate port.
    QVERIFY(first != 0 && second != 0 && first != second);

    RawClient browser;
    QVERIFY(browser.connectTo(second));
    browser.send("GET /cb?device_token=b&user_id=u HTTP/1.1\r\n\r\n");
    QCOMPARE(browser.readAll(), SuccessPage::reply());
    QCOMPARE(h->callbackUrls(), QStringList{callback(second, QStringLiteral("/cb?device_token=b&user_id=u"))});
    QTRY_VERIFY(portIsClosed(second));
    QVERIFY(!portIsClosed(first)); // the earlier press still waits for its browser

    // The program's end wakes listeners blocked in accept or in a read; this returns instead of hanging.
    const quint16 third = h->startServer();
    // The silent client keeps the third listener in a read, while the fourth, started next, waits
    // in accept; destroying the harness must end both.
    RawClient silent;
    QVERIFY(silent.connectTo(third));
    h->startServer();
    h.reset();
    // Checked without retry: the port must already be closed by the time the destructor returns.
    QVERIFY(portIsClosed(third));
}

void TestAuthBridge::callback_goesOnlyToTheWindowThatStartedTheSignIn()
{
    // The device token in the callback is for the page that asked for it; the other window must not see it.
    Harness h;
    // The widget window starts this sign-in, and the opener's address carries its port.
    QVERIFY(h.call(QStringLiteral("start_desktop_auth"), {{"bridgeUrl", "http://127.0.0.1:9/auth/desktop"}},
                   QStringLiteral("widget"))
                .ok);
    QCOMPARE(h.opened.size(), 1);
    const quint16 fromWidget = quint16(h.opened.first().query().section(QLatin1Char('='), 1).toUInt());
    const quint16 fromMain = h.startServer(QStringLiteral("main"));
    QVERIFY(fromWidget != 0 && fromMain != 0);

    // Main's port is called first, then the widget's, so the expected order of events is fixed.
    for (const quint16 port : {fromMain, fromWidget}) {
        RawClient browser;
        QVERIFY(browser.connectTo(port));
        browser.send("GET /cb?device_token=d&user_id=u HTTP/1.1\r\n\r\n");
        QCOMPARE(browser.readAll(), SuccessPage::reply());
    }
    const QString target = QStringLiteral("/cb?device_token=d&user_id=u");
    QStringList delivered;
    // The sink records each event's window; a broadcast would show an empty window here and fail
    // the comparison.
    for (const RecordingEventSink::Entry& e : h.events.entries(QStringLiteral("oauth://url")))
        delivered.append(e.window + QLatin1Char(' ') + Json::parse(e.payload).value_or(QJsonValue()).toString());
    QCOMPARE(delivered, (QStringList{QStringLiteral("main ") + callback(fromMain, target),
                                     QStringLiteral("widget ") + callback(fromWidget, target)}));
}

void TestAuthBridge::overlongLineWithoutLineFeed_noEvent()
{
    // Registered before the listener starts; QTest also fails the test if this warning is never
    // printed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[auth\\] request line longer")));
    Harness h;
    const quint16 port = h.startServer();
    RawClient peer;
    QVERIFY(peer.connectTo(port));
    // 17 pieces of 64 KiB are 1,114,112 bytes, just over 1 MiB (1,048,576).
    const QByteArray piece(64 * 1024, 'A');
    for (int i = 0; i < 17; ++i) // just over 1 MiB, no line feed
        peer.send(piece);
    peer.readAll(); // the refusal or a reset: the listener stopped reading
    QCOMPARE(h.events.count(), 0);
    // The oversized line is refused, but the listener stays open for a real callback.
    QVERIFY(!portIsClosed(port));
}

void TestAuthBridge::slowOrSilentClients_doNotBlockTheCallback()
{
    Harness h; // a second to send the request line
    const quint16 port = h.startServer();

    // One client connects and says nothing; another starts its line and never finishes it in time.
    RawClient silent;
    QVERIFY(silent.connectTo(port));
    RawClient dripping;
    QVERIFY(dripping.connectTo(port));
    // An unfinished line with no line feed; it runs past the one-second read limit.
    dripping.send("GET /?device_token=the");
    RawClient browser;
    QVERIFY(browser.connectTo(port));
    browser.send("GET /cb?device_token=d&user_id=u HTTP/1.1\r\n\r\n");

    // Both stalled clients are refused once the read limit runs out, and the browser, which
    // connected last, still gets the success page and the only event.
    QCOMPARE(silent.readAll(), SuccessPage::refusalReply());
    QCOMPARE(dripping.readAll(), SuccessPage::refusalReply());
    QCOMPARE(browser.readAll(), SuccessPage::reply());
    QCOMPARE(h.callbackUrls(), QStringList{callback(port, QStringLiteral("/cb?device_token=d&user_id=u"))});
}

void TestAuthBridge::refusals_areBounded()
{
    SignInListener::Limits limits = Harness::quickLimits();
    // After three refused requests the listener gives up: a warning is expected, and the port
    // closes with no event.
    limits.maxRefused = 3;
    Harness h(limits);
    const quint16 port = h.startServer();
    // Registered before the loop, since the warning is printed when the third refusal happens.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused 3 requests .* closed$")));
    for (int i = 0; i < 3; ++i) {
        RawClient peer;
        QVERIFY(peer.connectTo(port));
        peer.send("GET /favicon.ico HTTP/1.1\r\n\r\n");
        QCOMPARE(peer.readAll(), SuccessPage::refusalReply());
    }
    QTRY_VERIFY(portIsClosed(port));
    QCOMPARE(h.events.count(), 0);
}

void TestAuthBridge::uncalledListener_isReclaimed()
{
    SignInListener::Limits limits = Harness::quickLimits();
    // After 300 ms without a callback the listener closes itself; the check below allows up to
    // five seconds.
    limits.reclaimAfterMs = 300;
    Harness h(limits);
    const quint16 port = h.startServer();
    QVERIFY(!portIsClosed(port)); // the probe is refused; the listener goes on waiting
    QTRY_VERIFY_WITH_TIMEOUT(portIsClosed(port), 5000);
}

void TestAuthBridge::newestListener_isServedWhenAllThreadsWait()
{
    Harness h;
    QList<quint16> ports;
    // Starts maxWaitingListeners + 1 listeners; with a limit of 4, that is 5 starts.
    for (int i = 0; i <= AuthBridge::maxWaitingListeners; ++i)
        ports.append(h.startServer());
    QVERIFY(!ports.contains(0));

    // The press the user just made gets a thread; the oldest, long forgotten, made room for it.
    RawClient browser;
    QVERIFY(browser.connectTo(ports.last()));
    browser.send("GET /cb?device_token=d&user_id=u HTTP/1.1\r\n\r\n");
    QCOMPARE(browser.readAll(), SuccessPage::reply());
    // The oldest listener was closed to make room, and the second is still open, so exactly one
    // was dropped.
    QTRY_VERIFY(portIsClosed(ports.first()));
    QVERIFY(!portIsClosed(ports.at(1)));
}

void TestAuthBridge::sockets_areNotInherited()
{
#ifdef Q_OS_LINUX
    // Installed before the baseline count, so any descriptors it opens are already included in
    // before.
    TerminationSignals signals_;
    QVERIFY(signals_.install());
    Harness h;
    const int before = countSockets(openDescriptors());
    const quint16 port = h.startServer();
    RawClient peer; // close-on-exec itself, so only the program's own sockets can leak
    QVERIFY(peer.connectTo(port));
    // An unfinished line keeps the accepted connection open while the child runs.
    peer.send("GET /?device_token=");
    // Listener, accepted connection and our client are open now.
    QTRY_COMPARE(countSockets(openDescriptors()), before + 3);

    // A program started now (the browser, say) holds none of them.
    QProcess child;
    // In sh -c, $$ is the shell's own process id, so the listing shows exactly what the child
    // inherited.
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ls -l /proc/$$/fd")});
    QVERIFY(child.waitForFinished(10000));
    const QString listing = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(listing.contains(QLatin1String(" -> ")), qPrintable(listing)); // the listing itself worked
    // An inherited socket would show up as "socket:[n]"; the test's own client is close-on-exec as
    // well.
    QVERIFY2(!listing.contains(QLatin1String("socket:")), qPrintable(listing));
#else
    QSKIP("descriptor listing is Linux-only");
#endif
}

QTEST_MAIN(TestAuthBridge)
#include "tst_auth_bridge.moc"
