#include "RawHttpServer.h"
#include "RecordingEventSink.h"

#include "bridge/BridgeObject.h"
#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Dispatcher.h"
#include "bridge/EventHub.h"
#include "bridge/Json.h"
#include "net/NetworkThread.h"
#include "net/Origin.h"
#include "sse_relay/SseCommands.h"
#include "sse_relay/SseMessage.h"
#include "sse_relay/SseRelay.h"
#include "sse_relay/SseStream.h"
#include "sse_relay/StreamManagers.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;

QString message(const QString& data, const QString& event = QStringLiteral("message"),
                const std::optional<QString>& id = std::nullopt)
{
    return SseMessage{id, event, data}.toJson();
}

QByteArray events(int count, const QByteArray& tag)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "id: " + QByteArray::number(i) + "\ndata: " + tag + "-" + QByteArray::number(i) + "\n\n";
    return body;
}

} // namespace

class TestSseRelay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managers_ofABurstGoWhenItEnds();
    void init();
    void cleanup();

    void requestHeaders_data();
    void requestHeaders();
    void outcomes_data();
    void outcomes();
    void connectionRefused_errorOnly();
    void redirect_sameOriginIsFollowedWithTheToken_data();
    void redirect_sameOriginIsFollowedWithTheToken();
    void redirect_toAnotherOriginIsRefused();
    void otherOrigins_getNoRequest_data();
    void otherOrigins_getNoRequest();
    void streamIdNotValidInEventNames_relayRunsOn();
    void argumentErrors_startNothing_data();
    void argumentErrors_startNothing();
    void cancellation_data();
    void cancellation();
    void disconnectUnknownId_changesNothing();
    void reusedId_retiresEarlierRelaySilently();
    void manyConcurrentRelays_eachGetsItsOwnEventsInOrder();
    void streamEvents_goOnlyToTheWindowThatOpenedTheStream();
    void closedWindow_endsItsStreamsOnly();
    void lineWithoutEnd_failsTheStreamAtTheBound();

private:
    void connect(const QString& streamId, const QJsonObject& args);
    void disconnect(const QString& streamId);
    /// The stream's events ("open null", "message {…}", …) and its reply ("reply null"), in arrival order.
    QStringList streamLog(const QString& streamId) const;
    bool replied(const QString& streamId) const { return m_events->hasReply(streamId); }

    std::unique_ptr<RawHttpServer> m_server;
    std::unique_ptr<RecordingEventSink> m_events;
    std::unique_ptr<NetworkThread> m_network;
    std::unique_ptr<CommandRegistry> m_registry;
    std::shared_ptr<SseRelay> m_relay;
};

void TestSseRelay::init()
{
    m_server = std::make_unique<RawHttpServer>();
    QVERIFY(m_server->listen());
    m_events = std::make_unique<RecordingEventSink>();
    m_network = std::make_unique<NetworkThread>();
    m_registry = std::make_unique<CommandRegistry>();
    m_relay = registerSseCommands(*m_registry, *m_events, *m_network,
                                  {Origin::ofHttpUrl(m_server->url(QStringLiteral("/")))});
}

void TestSseRelay::cleanup()
{
    m_relay.reset();
    m_registry.reset();
    m_network.reset();
    m_events.reset();
    m_server.reset();
}

void TestSseRelay::connect(const QString& streamId, const QJsonObject& args)
{
    QJsonObject all = args;
    all.insert(QStringLiteral("streamId"), streamId);
    if (!all.contains(QStringLiteral("token")))
        all.insert(QStringLiteral("token"), QStringLiteral("tok"));
    (*m_registry->find(QStringLiteral("sse_connect")))({QStringLiteral("sse_connect"), QStringLiteral("widget"), all},
                                                       m_events->responder(streamId));
}

void TestSseRelay::disconnect(const QString& streamId)
{
    (*m_registry->find(QStringLiteral("sse_disconnect")))(
        {QStringLiteral("sse_disconnect"), QStringLiteral("widget"), {{"streamId", streamId}}},
        m_events->responder(QStringLiteral("disconnect:") + streamId));
}

QStringList TestSseRelay::streamLog(const QString& streamId) const
{
    const QString eventPrefix = QStringLiteral("sse:") + streamId + QLatin1Char(':');
    const QString replyName = QStringLiteral("reply:") + streamId;
    QStringList log;
    for (const RecordingEventSink::Entry& e : m_events->entries()) {
        if (e.name.startsWith(eventPrefix))
            log.append(e.name.mid(eventPrefix.size()) + QLatin1Char(' ') + e.payload);
        else if (e.name == replyName)
            log.append(QStringLiteral("reply ") + (e.ok ? e.payload : QStringLiteral("error: ") + e.payload));
    }
    return log;
}

// --- the line cutter and field rules ---------------------------------------------------------------------------

// --- the relay on real loopback sockets -----------------------------------------------------------------------

void TestSseRelay::requestHeaders_data()
{
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QList<QByteArray>>("ours"); // our headers, in the order they must appear

    const QList<QByteArray> base{"Authorization: Bearer abc.def", "Accept: text/event-stream",
                                 "Cache-Control: no-cache"};
    QTest::newRow("no lastEventId") << QJsonObject{{"token", "abc.def"}} << base;
    QTest::newRow("lastEventId null") << QJsonObject{{"token", "abc.def"}, {"lastEventId", QJsonValue::Null}} << base;
    QTest::newRow("lastEventId sent") << QJsonObject{{"token", "abc.def"}, {"lastEventId", "42-7"}}
                                      << (QList<QByteArray>(base) << "Last-Event-ID: 42-7");
    QTest::newRow("empty lastEventId is sent")
        << QJsonObject{{"token", "abc.def"}, {"lastEventId", ""}} << (QList<QByteArray>(base) << "Last-Event-ID: ");
    QTest::newRow("empty token") << QJsonObject{{"token", ""}}
                                 << QList<QByteArray>{"Authorization: Bearer ", "Accept: text/event-stream",
                                                      "Cache-Control: no-cache"};
}

void TestSseRelay::requestHeaders()
{
    QFETCH(QJsonObject, args);
    QFETCH(QList<QByteArray>, ours);

    m_server->respondWith(RawResponse().send(RawResponse::head(204, "No Content")).close());
    args.insert(QStringLiteral("url"),
                m_server->url(QStringLiteral("/live-session/c1/stream/coaching?x=1")).toString());
    connect(QStringLiteral("h"), args);
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("h")), kWaitMs);

    QCOMPARE(m_server->requests().size(), 1);
    const QByteArray head = m_server->requests().first();
    QVERIFY2(head.startsWith("GET /live-session/c1/stream/coaching?x=1 HTTP/1.1\r\n"), head.constData());
    QList<QByteArray> seen;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        const QByteArray name = l.left(l.indexOf(':')).toLower();
        if (name == "authorization" || name == "accept" || name == "cache-control" || name == "last-event-id")
            seen.append(l);
    }
    QCOMPARE(seen, ours);
}

void TestSseRelay::outcomes_data()
{
    QTest::addColumn<RawResponse>("response");
    QTest::addColumn<QStringList>("log");

    const QByteArray sse = RawResponse::eventStreamHead();
    const QString open = QStringLiteral("open null");
    const QString close = QStringLiteral("close null");
    const QString reply = QStringLiteral("reply null");
    auto msg = [](const QString& data, const std::optional<QString>& id = std::nullopt) {
        return QStringLiteral("message ") + message(data, QStringLiteral("message"), id);
    };
    auto error = [](const QString& text) { return QStringLiteral("error ") + SseMessage::jsonString(text); };

    QTest::newRow("401") << RawResponse().send(RawResponse::head(401, "Unauthorized", {"Content-Length: 0"}))
                         << QStringList{error("SSE_UNAUTHORIZED"), reply};
    QTest::newRow("401 with a challenge")
        << RawResponse().send(RawResponse::head(401, "Nope", {"WWW-Authenticate: Bearer", "Content-Length: 2"}) + "no")
        << QStringList{error("SSE_UNAUTHORIZED"), reply};
    QTest::newRow("404 uses the standard phrase, not the server's")
        << RawResponse().send(RawResponse::head(404, "Nothing Here", {"Content-Length: 0"}))
        << QStringList{error("SSE request failed: 404 Not Found"), reply};
    QTest::newRow("503 with a body that is never relayed")
        << RawResponse().send(RawResponse::head(503, "Busy", {"Content-Length: 16"}) + "data: x\n\ndata: y")
        << QStringList{error("SSE request failed: 503 Service Unavailable"), reply};
    QTest::newRow("code without a standard phrase")
        << RawResponse().send(RawResponse::head(599, "Whatever", {"Content-Length: 0"}))
        << QStringList{error("SSE request failed: 599 <unknown status code>"), reply};
    QTest::newRow("events then the server closes")
        << RawResponse().send(sse + "id: 1\ndata: a\n\n: keep-alive\n\nevent: e\ndata: b\n\n").close()
        << QStringList{open, msg("a", QStringLiteral("1")),
                       QStringLiteral("message ") + message(QStringLiteral("b"), QStringLiteral("e")), close, reply};
    QTest::newRow("204 opens and closes")
        << RawResponse().send(RawResponse::head(204, "No Content")).close() << QStringList{open, close, reply};
    QTest::newRow("chunked body")
        << RawResponse()
               .send(RawResponse::head(200, "OK", {"Content-Type: text/event-stream", "Transfer-Encoding: chunked"}))
               .sendPieces({RawResponse::chunk("data: a\n"), RawResponse::chunk("\ndata: "),
                            RawResponse::chunk("b\n\n") + RawResponse::chunk({})})
        << QStringList{open, msg("a"), msg("b"), close, reply};
    QTest::newRow("three-byte character split between chunks")
        << RawResponse().send(sse).sendPieces({"data: 10 \xe2", "\x82\xac", " each\n\n"}).close()
        << QStringList{open, msg(QStringLiteral("10 \u20ac each")), close, reply};
    QTest::newRow("CR LF split between chunks")
        << RawResponse().send(sse).sendPieces({"data: a\r", "\n\r", "\n"}).close()
        << QStringList{open, msg("a"), close, reply};
    QTest::newRow("lone CR within a line") << RawResponse().send(sse + "data: a\rdata: b\n\n").close()
                                           << QStringList{open, msg("a\rdata: b"), close, reply};
    QTest::newRow("unfinished event at the end is dropped")
        << RawResponse().send(sse + "data: x\n").close() << QStringList{open, close, reply};
    const QByteArray chunked = RawResponse::head(200, "OK", {"Transfer-Encoding: chunked"});
    QTest::newRow("chunked body cut off mid-chunk")
        << RawResponse().send(chunked + RawResponse::chunk("data: a\n\n") + "20\r\ndata: b").pause(50).close()
        << QStringList{open, msg("a"), error("Connection closed"), close, reply};
    QTest::newRow("chunked body reset mid-chunk")
        << RawResponse().send(chunked + RawResponse::chunk("data: a\n\n") + "20\r\ndata: b").pause(50).abort()
        << QStringList{open, msg("a"), error("Connection closed"), close, reply};
    QTest::newRow("body shorter than its Content-Length")
        << RawResponse().send(RawResponse::head(200, "OK", {"Content-Length: 100"}) + "data: a\n\ndata: b").close()
        << QStringList{open, msg("a"), error("Connection closed"), close, reply};
}

void TestSseRelay::outcomes()
{
    QFETCH(RawResponse, response);
    QFETCH(QStringList, log);

    m_server->respondWith(response);
    connect(QStringLiteral("s1"), {{"url", m_server->url(QStringLiteral("/stream")).toString()}});
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("s1")), kWaitMs);
    QCOMPARE(streamLog(QStringLiteral("s1")).join(QLatin1Char('\n')), log.join(QLatin1Char('\n')));
}

void TestSseRelay::connectionRefused_errorOnly()
{
    QTcpServer probe; // a port that was free a moment ago and is closed now
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    m_registry = std::make_unique<CommandRegistry>();
    registerSseCommands(*m_registry, *m_events, *m_network, {QStringLiteral("http://127.0.0.1:%1").arg(port)});
    connect(QStringLiteral("r"), {{"url", QStringLiteral("http://127.0.0.1:%1/stream").arg(port)}});
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("r")), kWaitMs);
    QCOMPARE(streamLog(QStringLiteral("r")),
             (QStringList{QStringLiteral("error \"Connection refused\""), QStringLiteral("reply null")}));
}

void TestSseRelay::redirect_sameOriginIsFollowedWithTheToken_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("absolute");
    QTest::newRow("302, absolute") << 302 << true;
    QTest::newRow("307, relative") << 307 << false;
    QTest::newRow("308, absolute") << 308 << true;
}

void TestSseRelay::redirect_sameOriginIsFollowedWithTheToken()
{
    QFETCH(int, status);
    QFETCH(bool, absolute);
    const QByteArray target = absolute ? m_server->url(QStringLiteral("/moved")).toEncoded() : QByteArray("/moved");
    m_server->setHandler([&](const QByteArray& head) {
        if (head.startsWith("GET /moved "))
            return RawResponse().send(RawResponse::eventStreamHead() + "data: a\n\n").close();
        // One request per connection: the raw server answers the head it read first and nothing after it.
        return RawResponse()
            .send(RawResponse::head(status, "Moved", {"Location: " + target, "Content-Length: 0", "Connection: close"}))
            .close();
    });
    connect(QStringLiteral("s1"), {{"url", m_server->url(QStringLiteral("/stream")).toString()}});
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("s1")), kWaitMs);
    QCOMPARE(streamLog(QStringLiteral("s1")),
             (QStringList{QStringLiteral("open null"),
                          QStringLiteral("message ") + message(QStringLiteral("a"), QStringLiteral("message")),
                          QStringLiteral("close null"), QStringLiteral("reply null")}));
    const QList<QByteArray> requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(1).startsWith("GET /moved "));
    QCOMPARE(RawHttpServer::headerValue(requests.at(1), "Authorization"), QByteArray("Bearer tok"));
}

void TestSseRelay::redirect_toAnotherOriginIsRefused()
{
    RawHttpServer elsewhere; // same host, another port: another origin
    QVERIFY(elsewhere.listen());
    elsewhere.respondWith(RawResponse().send(RawResponse::eventStreamHead() + "data: stolen\n\n").close());
    m_server->respondWith(RawResponse().send(RawResponse::head(
        302, "Found", {"Location: " + elsewhere.url(QStringLiteral("/grab")).toEncoded(), "Content-Length: 0"})));

    connect(QStringLiteral("s1"), {{"url", m_server->url(QStringLiteral("/stream")).toString()}});
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("s1")), kWaitMs);
    const QStringList log = streamLog(QStringLiteral("s1"));
    QCOMPARE(log.size(), 2);
    QVERIFY2(log.at(0).startsWith(QStringLiteral("error ")), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(log.at(1), QStringLiteral("reply null"));
    QCOMPARE(elsewhere.acceptedConnections(), 0);
}

void TestSseRelay::otherOrigins_getNoRequest_data()
{
    QTest::addColumn<QString>("url");    // %1: the allowed server's port
    QTest::addColumn<QString>("origin"); // as the error names it
    QTest::newRow("another site") << "https://collector.example/stream"
                                  << "https://collector.example";
    QTest::newRow("another port on loopback") << "http://127.0.0.1:1/stream"
                                              << "http://127.0.0.1:1";
    QTest::newRow("same port, https") << "https://127.0.0.1:%1/stream"
                                      << "https://127.0.0.1:%1";
    QTest::newRow("same port, another loopback name") << "http://localhost:%1/stream"
                                                      << "http://localhost:%1";
}

void TestSseRelay::otherOrigins_getNoRequest()
{
    QFETCH(QString, url);
    QFETCH(QString, origin);
    const QString port = QString::number(m_server->port());
    // Only some rows name the allowed server's port.
    const auto withPort = [&port](QString text) { return text.replace(QStringLiteral("%1"), port); };
    m_server->respondWith(RawResponse().send(RawResponse::eventStreamHead()).close());

    connect(QStringLiteral("o"), {{"url", withPort(url)}, {"token", QStringLiteral("secret-bearer")}});
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("o")), kWaitMs);
    QCOMPARE(streamLog(QStringLiteral("o")),
             (QStringList{QStringLiteral("error ") + SseMessage::jsonString(SseStream::originRefused(withPort(origin))),
                          QStringLiteral("reply null")}));
    QCOMPARE(m_server->acceptedConnections(), 0);
}

void TestSseRelay::streamIdNotValidInEventNames_relayRunsOn()
{
    // Every event of this stream fails to emit; the relay still reads to the end and answers the command.
    m_server->respondWith(RawResponse().send(RawResponse::eventStreamHead() + "data: a\n\n").close());
    const QString id = QStringLiteral("not valid!");
    connect(id, {{"url", m_server->url(QStringLiteral("/stream")).toString()}});
    QTRY_VERIFY_WITH_TIMEOUT(replied(id), kWaitMs);
    QCOMPARE(streamLog(id), QStringList{QStringLiteral("reply null")});
    QCOMPARE(m_events->count(QStringLiteral("sse:")), 0);
}

void TestSseRelay::argumentErrors_startNothing_data()
{
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("reply"); // the stream's log line for the reply
    QTest::addColumn<QString>("event"); // the one event, if any

    const QString url = QStringLiteral("http://127.0.0.1:1/stream"); // never reached
    QTest::newRow("missing url") << QJsonObject{{"token", "t"}}
                                 << QStringLiteral("reply error: invalid args `url` for command `sse_connect`: "
                                                   "command sse_connect missing required key url")
                                 << QString();
    QTest::newRow("lastEventId of the wrong type")
        << QJsonObject{{"url", url}, {"token", "t"}, {"lastEventId", 3}}
        << QStringLiteral("reply error: invalid args `lastEventId` for command `sse_connect`: "
                          "invalid type: integer `3`, expected a string")
        << QString();
    QTest::newRow("unparsable url") << QJsonObject{{"url", "http://exa mple/"}, {"token", "t"}}
                                    << QStringLiteral("reply null") << QStringLiteral("error \"invalid URL");
    QTest::newRow("not http") << QJsonObject{{"url", "file:///etc/passwd"}, {"token", "t"}}
                              << QStringLiteral("reply null")
                              << QStringLiteral("error \"invalid URL: unsupported scheme \\\"file\\\"\"");
    QTest::newRow("line break in the token")
        << QJsonObject{{"url", url}, {"token", "t\r\nX-Injected: 1"}} << QStringLiteral("reply null")
        << QStringLiteral("error \"invalid header value for Authorization\"");
}

void TestSseRelay::argumentErrors_startNothing()
{
    QFETCH(QJsonObject, args);
    QFETCH(QString, reply);
    QFETCH(QString, event);

    connect(QStringLiteral("a"), args);
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("a")), kWaitMs);
    const QStringList log = streamLog(QStringLiteral("a"));
    QCOMPARE(log.size(), event.isNull() ? 1 : 2);
    if (!event.isNull())
        QVERIFY2(log.first().startsWith(event), qPrintable(log.first()));
    QCOMPARE(log.last(), reply);
    QCOMPARE(m_server->acceptedConnections(), 0);
}

void TestSseRelay::cancellation_data()
{
    QTest::addColumn<RawResponse>("response");
    QTest::addColumn<bool>("waitForFirst");
    QTest::addColumn<QStringList>("log");

    const QByteArray sse = RawResponse::eventStreamHead();
    const QString first = QStringLiteral("message ") + message(QStringLiteral("first"));
    QTest::newRow("server idle after an event: closes at once")
        << RawResponse().send(sse + "data: first\n\n").waitFor(QStringLiteral("never")) << true
        << QStringList{QStringLiteral("open null"), first, QStringLiteral("close null"), QStringLiteral("reply null")};
    QTest::newRow("pending data is discarded")
        << RawResponse()
               .send(sse + "data: first\n\n")
               .waitFor(QStringLiteral("more"))
               .send("data: second\n\ndata: third\n\n")
        << true
        << QStringList{QStringLiteral("open null"), first, QStringLiteral("close null"), QStringLiteral("reply null")};
    QTest::newRow("before the answer: no events")
        << RawResponse().waitFor(QStringLiteral("never")) << false << QStringList{QStringLiteral("reply null")};
}

void TestSseRelay::cancellation()
{
    QFETCH(RawResponse, response);
    QFETCH(bool, waitForFirst);
    QFETCH(QStringList, log);

    QSignalSpy gone(m_server.get(), &RawHttpServer::clientDisconnected);
    m_server->respondWith(response);
    connect(QStringLiteral("c"), {{"url", m_server->url(QStringLiteral("/stream")).toString()}});
    if (waitForFirst)
        QTRY_COMPARE_WITH_TIMEOUT(m_events->count(QStringLiteral("sse:c:message")), 1, kWaitMs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, kWaitMs);

    disconnect(QStringLiteral("c"));
    QVERIFY(m_events->hasReply(QStringLiteral("disconnect:c"))); // answered at once
    m_server->openGate(QStringLiteral("more"));

    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("c")), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, kWaitMs); // the connection is given back, not left to the server
    QTest::qWait(50);                                   // nothing trails the reply
    QCOMPARE(streamLog(QStringLiteral("c")), log);
}

void TestSseRelay::disconnectUnknownId_changesNothing()
{
    m_server->respondWith(
        RawResponse().send(RawResponse::eventStreamHead() + "data: 1\n\n").waitFor("end").send("data: 2\n\n").close());
    connect(QStringLiteral("known"), {{"url", m_server->url(QStringLiteral("/stream")).toString()}});
    QTRY_COMPARE_WITH_TIMEOUT(m_events->count(QStringLiteral("sse:known:message")), 1, kWaitMs);

    disconnect(QStringLiteral("unknown"));
    QCOMPARE(streamLog(QStringLiteral("disconnect:unknown")), QStringList{QStringLiteral("reply null")});
    m_server->openGate(QStringLiteral("end"));
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("known")), kWaitMs);
    QCOMPARE(m_events->count(QStringLiteral("sse:known:message")), 2);
}

void TestSseRelay::reusedId_retiresEarlierRelaySilently()
{
    const QByteArray sse = RawResponse::eventStreamHead();
    m_server->setHandler([sse](const QByteArray& head) {
        if (head.startsWith("GET /first"))
            return RawResponse().send(sse + "data: a1\n\n").waitFor(QStringLiteral("never"));
        return RawResponse().send(sse + "data: b1\n\n").waitFor(QStringLiteral("never"));
    });
    const QString id = QStringLiteral("same");
    m_events->clear();
    (*m_registry->find(QStringLiteral("sse_connect")))(
        {QStringLiteral("sse_connect"),
         QStringLiteral("main"),
         {{"streamId", id}, {"url", m_server->url(QStringLiteral("/first")).toString()}, {"token", "t"}}},
        m_events->responder(QStringLiteral("first")));
    QTRY_COMPARE_WITH_TIMEOUT(m_events->count(QStringLiteral("sse:same:message")), 1, kWaitMs);

    (*m_registry->find(QStringLiteral("sse_connect")))(
        {QStringLiteral("sse_connect"),
         QStringLiteral("main"),
         {{"streamId", id}, {"url", m_server->url(QStringLiteral("/second")).toString()}, {"token", "t"}}},
        m_events->responder(QStringLiteral("second")));
    QTRY_COMPARE_WITH_TIMEOUT(m_events->count(QStringLiteral("sse:same:message")), 2, kWaitMs);
    QVERIFY(m_events->hasReply(QStringLiteral("first")));

    // The earlier relay ended without a close; its end did not take the later relay out of the registry, so a
    // disconnect still reaches the later one.
    disconnect(id);
    QTRY_VERIFY_WITH_TIMEOUT(m_events->hasReply(QStringLiteral("second")), kWaitMs);
    QStringList names;
    for (const auto& e : m_events->entries()) {
        if (e.name == QLatin1String("reply:disconnect:same"))
            continue; // answered at once on this thread, in no fixed order with the network thread's events
        names.append(e.name + (e.name.endsWith(QLatin1String(":message")) ? QLatin1Char(' ') + e.payload : QString()));
    }
    QCOMPARE(names, (QStringList{QStringLiteral("sse:same:open"),
                                 QStringLiteral("sse:same:message ") + message(QStringLiteral("a1")),
                                 QStringLiteral("reply:first"), QStringLiteral("sse:same:open"),
                                 QStringLiteral("sse:same:message ") + message(QStringLiteral("b1")),
                                 QStringLiteral("sse:same:close"), QStringLiteral("reply:second")}));
}

void TestSseRelay::manyConcurrentRelays_eachGetsItsOwnEventsInOrder()
{
    // More streams than one HTTP/1.1 connection pool allows per host: every one must still run at once.
    constexpr int kStreams = 20;
    constexpr int kEvents = 40;
    const QByteArray sse = RawResponse::eventStreamHead();
    m_server->setHandler([sse](const QByteArray& head) {
        const QByteArray tag = head.mid(4, head.indexOf(' ', 4) - 4); // "/s/<i>"
        const QByteArray body = events(kEvents, tag);
        // All streams wait until every one of them is connected, then send in uneven pieces.
        RawResponse response;
        response.send(sse).waitFor(QStringLiteral("all"));
        for (qsizetype at = 0; at < body.size(); at += 97)
            response.send(body.mid(at, 97)).pause(1);
        return response.close();
    });
    for (int i = 0; i < kStreams; ++i)
        connect(QStringLiteral("m%1").arg(i), {{"url", m_server->url(QStringLiteral("/s/%1").arg(i)).toString()}});
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), kStreams, kWaitMs);
    m_server->openGate(QStringLiteral("all"));

    for (int i = 0; i < kStreams; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        QTRY_VERIFY_WITH_TIMEOUT(replied(id), kWaitMs);
        QStringList expected{QStringLiteral("open null")};
        for (int j = 0; j < kEvents; ++j) {
            expected.append(QStringLiteral("message ") + message(QStringLiteral("/s/%1-%2").arg(i).arg(j),
                                                                 QStringLiteral("message"), QString::number(j)));
        }
        expected << QStringLiteral("close null") << QStringLiteral("reply null");
        QCOMPARE(streamLog(id), expected);
    }
}

void TestSseRelay::streamEvents_goOnlyToTheWindowThatOpenedTheStream()
{
    // Both pages on the real hub, each with a stream of its own: each page sees its own stream's events and the
    // reply, in order, and nothing of the other's (not even that it exists, as its id is in every event name).
    EventHub hub;
    CommandRegistry registry;
    registerSseCommands(registry, hub, *m_network, {Origin::ofHttpUrl(m_server->url(QStringLiteral("/")))});
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    BridgeObject main(QStringLiteral("main"), dispatcher, hub);
    BridgeObject widget(QStringLiteral("widget"), dispatcher, hub);
    QHash<QString, QStringList> seen;
    for (BridgeObject* page : {&main, &widget}) {
        const QString label = page->label();
        QObject::connect(page, qOverload<const QString&, const QString&>(&BridgeObject::event), this,
                         [&seen, label](const QString& name, const QString& json) {
                             seen[label] << name + " " + Json::toText(Json::parse(json).value_or(QJsonValue()));
                         });
        // The events of one network read arrive as one batch (a JSON array); the page sees them one by one.
        QObject::connect(page, &BridgeObject::events, this, [&seen, label](const QString& name, const QString& array) {
            for (const QJsonValue& payload : Json::parse(array).value_or(QJsonValue()).toArray())
                seen[label] << name + " " + Json::toText(payload);
        });
        QObject::connect(page, &BridgeObject::reply, this, [&seen, label](const QString& id, bool, const QString&) {
            seen[label] << QStringLiteral("reply ") + id;
        });
    }
    const QByteArray sse = RawResponse::eventStreamHead();
    m_server->setHandler([sse](const QByteArray& head) {
        const QByteArray tag = head.mid(4, head.indexOf(' ', 4) - 4);
        return RawResponse().send(sse).pause(5).send(events(2, tag)).close();
    });

    const auto open = [this](BridgeObject& page, const QString& streamId) {
        const QJsonObject args{{"streamId", streamId},
                               {"url", m_server->url(QStringLiteral("/") + streamId).toString()},
                               {"token", "tok"}};
        page.invoke(streamId, QStringLiteral("sse_connect"), Json::toText(args));
    };
    open(main, QStringLiteral("m1"));
    open(widget, QStringLiteral("w1"));
    QTRY_VERIFY_WITH_TIMEOUT(seen[QStringLiteral("main")].contains("reply m1") &&
                                 seen[QStringLiteral("widget")].contains("reply w1"),
                             kWaitMs);

    for (const QString& streamId : {QStringLiteral("m1"), QStringLiteral("w1")}) {
        const QString prefix = QStringLiteral("sse:") + streamId + QLatin1Char(':');
        QStringList expected{prefix + "open null"};
        for (int j = 0; j < 2; ++j)
            expected << prefix + "message " +
                            Json::toText(*Json::parse(
                                message(QStringLiteral("/%1-%2").arg(streamId).arg(j), "message", QString::number(j))));
        expected << prefix + "close null" << QStringLiteral("reply ") + streamId;
        QCOMPARE(seen[streamId.startsWith('m') ? QStringLiteral("main") : QStringLiteral("widget")], expected);
    }
}

void TestSseRelay::closedWindow_endsItsStreamsOnly()
{
    // The widget's two streams end and give their connections back; the main window's stream runs on.
    QSignalSpy gone(m_server.get(), &RawHttpServer::clientDisconnected);
    m_server->respondWith(
        RawResponse().send(RawResponse::eventStreamHead() + "data: 1\n\n").waitFor("end").send("data: 2\n\n").close());
    const QJsonObject args{{"url", m_server->url(QStringLiteral("/stream")).toString()}};
    connect(QStringLiteral("w1"), args); // opened by the widget
    connect(QStringLiteral("w2"), args);
    QJsonObject mainArgs = args;
    mainArgs.insert(QStringLiteral("streamId"), QStringLiteral("m1"));
    mainArgs.insert(QStringLiteral("token"), QStringLiteral("tok"));
    (*m_registry->find(QStringLiteral("sse_connect")))(
        {QStringLiteral("sse_connect"), QStringLiteral("main"), mainArgs}, m_events->responder(QStringLiteral("m1")));
    for (const char* id : {"sse:w1:message", "sse:w2:message", "sse:m1:message"})
        QTRY_COMPARE_WITH_TIMEOUT(m_events->count(QLatin1String(id)), 1, kWaitMs);

    m_relay->disconnectWindow(QStringLiteral("widget"));
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("w1")) && replied(QStringLiteral("w2")), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 2, kWaitMs);
    QVERIFY(!replied(QStringLiteral("m1")));

    m_server->openGate(QStringLiteral("end"));
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("m1")), kWaitMs);
    QCOMPARE(m_events->count(QStringLiteral("sse:m1:message")), 2);
    QCOMPARE(m_events->count(QStringLiteral("sse:w1:message")), 1);
}

void TestSseRelay::lineWithoutEnd_failsTheStreamAtTheBound()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[sse\\] long SSE line longer than")));
    QSignalSpy gone(m_server.get(), &RawHttpServer::clientDisconnected);
    RawResponse response;
    response.send(RawResponse::eventStreamHead() + "data: ok\n\ndata: ");
    const QByteArray piece(64 * 1024, 'x');
    for (int i = 0; i < 24; ++i) // 1.5 MiB and never a line feed
        response.send(piece);
    m_server->respondWith(response.waitFor(QStringLiteral("never")));

    connect(QStringLiteral("long"), {{"url", m_server->url(QStringLiteral("/stream")).toString()}});
    QTRY_VERIFY_WITH_TIMEOUT(replied(QStringLiteral("long")), kWaitMs);
    QCOMPARE(streamLog(QStringLiteral("long")),
             (QStringList{QStringLiteral("open null"), QStringLiteral("message ") + message(QStringLiteral("ok")),
                          QStringLiteral("error \"SSE line longer than 1048576 bytes\""), QStringLiteral("close null"),
                          QStringLiteral("reply null")}));
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, kWaitMs);
}

void TestSseRelay::managers_ofABurstGoWhenItEnds()
{
    QObject parent;
    StreamManagers managers(&parent);
    const QUrl a(QStringLiteral("https://api.example.com/a"));
    const QUrl b(QStringLiteral("https://other.example.com/b"));
    QList<std::pair<QNetworkAccessManager*, QUrl>> streams;
    // Thirteen streams to one origin need three managers (six each); one to another origin fits the first.
    for (int i = 0; i < 13; ++i)
        streams.append({managers.acquire(a), a});
    streams.append({managers.acquire(b), b});
    QCOMPARE(managers.managerCount(), 3);
    QCOMPARE(streams.last().first, streams.first().first);

    for (const auto& [manager, url] : std::as_const(streams))
        managers.release(manager, url);
    QCOMPARE(managers.managerCount(), 1);
    // The one kept serves the next stream.
    QCOMPARE(managers.acquire(a), streams.first().first);
}

QTEST_MAIN(TestSseRelay)
#include "tst_sse_relay.moc"
