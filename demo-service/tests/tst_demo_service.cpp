// Tests of the demo coaching service's own contract: the device-token rules the program's sign-in depends on,
// the transcript resume after a reconnect, clean answers to bad input, and a clean end of every stream when the
// service is stopped (the end-to-end harness stops it between tests).

#include "Crypto.h"
#include "DemoClient.h"
#include "DemoService.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <thread>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Returns the payload of a JWT, the segment between its first and second dots, parsed without
// exceptions.
json jwtPayload(const std::string &token)
{
    size_t first = token.find('.');
    size_t second = token.find('.', first + 1);
    bool ok = false;
    std::string text = Crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), &ok);
    return json::parse(text, nullptr, false);
}

// Collects chunkSeq from transcript.chunk events in arrival order and ignores every other event
// type; it throws if such an event's data has no chunkSeq.
std::vector<int> chunkSeqs(const std::vector<DemoClient::Event> &events)
{
    std::vector<int> seqs;
    for (const DemoClient::Event &event : events) {
        if (event.event == "transcript.chunk")
            seqs.push_back(json::parse(event.data).at("chunkSeq").get<int>());
    }
    return seqs;
}

// The live call's transcript stream in the workspace the tests use. Several tests read it, and one
// strips the query to match the request journal.
const std::string transcriptPath =
    "/live-session/evt_discovery_acme/stream/transcript?organizationId=org_northwind";

} // namespace

// The QtTest fixture. One in-process service on a background thread serves every test function,
// while two tests start the service binary as a separate process.
class TestDemoService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void exchangeRotatesTheDeviceToken();
    void revokedDeviceTokenEndsTheSession();
    void protectedEndpointsRefuseBadBearers_data();
    void protectedEndpointsRefuseBadBearers();
    void accessTokenCarriesTheConfiguredLifetime();
    void transcriptResumesAfterLastEventId();
    void finishedCallLastsAsLongAsItsRecording();
    void badRequestsAnswerWithAMessage_data();
    void badRequestsAnswerWithAMessage();
    void terminationEndsOpenStreamsCleanly();
    void secondServiceOnABusyPortIsRefused();
    void loadControlsFeedTheLiveStreams();

private:
    std::unique_ptr<DemoService> m_service;
    // run blocks, so it gets its own thread. That thread must be joined before m_service is
    // destroyed.
    std::thread m_serving;
    int m_port = 0;
    std::unique_ptr<DemoClient> m_client;
};

// Port 0 lets the system choose a free port, which bind returns. The short keepAliveMs and
// askDelayMs values keep the stream tests quick.
void TestDemoService::initTestCase()
{
    ServiceOptions options;
    options.port = 0;
    options.quiet = true;
    options.keepAliveMs = 300;
    options.askDelayMs = 10;
    m_service = std::make_unique<DemoService>(options);
    m_port = m_service->bind();
    QVERIFY(m_port > 0);
    // bind has already succeeded at this point, so requests can be sent as soon as the client
    // exists.
    m_serving = std::thread([this] { m_service->run(); });
    m_client = std::make_unique<DemoClient>(m_port);
}

void TestDemoService::init()
{
    // Each test starts from a reset service, so state left by an earlier test does not carry over;
    // the test fails if the reset is refused.
    QCOMPARE(m_client->post("/__control/reset", json::object()).status, 200);
}

void TestDemoService::cleanupTestCase()
{
    // run returns once shutdown is called, so the serving thread can then be joined and the
    // service destroyed, in that order.
    m_service->shutdown();
    m_serving.join();
    m_service.reset();
}

// Walks one rotation chain: issue, exchange, reuse of the spent token, a second exchange, then
// refusals that must leave the current token usable.
void TestDemoService::exchangeRotatesTheDeviceToken()
{
    std::string first = m_client->post("/__control/device-token", json::object()).body["deviceToken"];

    DemoClient::Reply exchanged = m_client->post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", first}});
    QCOMPARE(exchanged.status, 200);
    std::string second = exchanged.body["deviceToken"];
    QVERIFY(!second.empty());
    QVERIFY(second != first);
    QCOMPARE(m_client->get("/auth/me", exchanged.body["accessToken"]).status, 200);

    // The old token is spent; the program must treat the answer as a revocation.
    DemoClient::Reply reused = m_client->post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", first}});
    QCOMPARE(reused.status, 401);
    QCOMPARE(reused.body["message"].get<std::string>(), std::string("device_token_reused"));

    // The rotated token still works once, and is spent in turn.
    DemoClient::Reply next = m_client->post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", second}});
    QCOMPARE(next.status, 200);
    // The second token is spent here, so from now on only next's device token can be exchanged.
    QCOMPARE(m_client->post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", second}}).status, 401);

    // Tokens that were never ours, or belong to someone else, are refused with the same prefix.
    std::string current = next.body["deviceToken"];
    DemoClient::Reply wrongUser = m_client->post("/auth/device/token", {{"userId", "user_sam"}, {"deviceToken", current}});
    QCOMPARE(wrongUser.status, 401);
    // rfind at position 0 is a prefix test; for these refusals only the "device_token_" prefix is
    // fixed, not the whole message.
    QVERIFY(wrongUser.body["message"].get<std::string>().rfind("device_token_", 0) == 0);
    DemoClient::Reply unknown =
        m_client->post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", "dvt_made_up"}});
    QCOMPARE(unknown.status, 401);
    QVERIFY(unknown.body["message"].get<std::string>().rfind("device_token_", 0) == 0);
    // A refused attempt did not spend the current token.
    QCOMPARE(m_client->post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", current}}).status, 200);
}

void TestDemoService::revokedDeviceTokenEndsTheSession()
{
    std::string original = m_client->post("/__control/device-token", json::object()).body["deviceToken"];
    DemoClient::Reply exchanged =
        m_client->post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", original}});
    std::string accessToken = exchanged.body["accessToken"];
    std::string current = exchanged.body["deviceToken"];
    // A separate sign-in opens another session, which must survive the revocation below.
    std::string otherSession = m_client->signIn();

    // Revoking by any token of the rotation chain ends the whole session.
    QCOMPARE(m_client->post("/__control/revoke-device-token", {{"deviceToken", original}}).body["revoked"].get<int>(), 1);

    DemoClient::Reply refused =
        m_client->post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", current}});
    QCOMPARE(refused.status, 401);
    QCOMPARE(refused.body["message"].get<std::string>(), std::string("device_token_revoked"));
    // The access token from the revoked session fails too, while the other session's token still
    // passes.
    QCOMPARE(m_client->get("/auth/me", accessToken).status, 401);
    QCOMPARE(m_client->get("/auth/me", otherSession).status, 200);
}

void TestDemoService::protectedEndpointsRefuseBadBearers_data()
{
    // Five protected endpoints, two of them streams, each go through the same set of bearer
    // checks.
    QTest::addColumn<QString>("path");
    QTest::newRow("profile") << "/auth/me";
    QTest::newRow("history") << "/live-session/history?organizationId=org_northwind";
    QTest::newRow("review") << "/live-session/evt_globex_demo/session-review?organizationId=org_northwind";
    QTest::newRow("transcript stream") << QString::fromStdString(transcriptPath);
    QTest::newRow("notification stream") << "/notifications/stream";
}

void TestDemoService::protectedEndpointsRefuseBadBearers()
{
    QFETCH(QString, path);
    std::string target = path.toStdString();

    // Both tokens are minted before the lifetime changes. expiredByControl stays valid until
    // expire-access-tokens runs at the end of the test.
    std::string valid = m_client->signIn();
    std::string expiredByControl = m_client->signIn();
    std::string tampered = valid;
    // Flips the lowest bit of a character three past the first dot, inside the payload segment, so
    // the signature no longer matches.
    tampered[tampered.find('.') + 3] ^= 1;
    // A zero lifetime makes the next token expire as soon as it is issued; the lifetime then goes
    // back to 900 so later sign-ins are usable.
    m_client->post("/__control/token-lifetime", {{"seconds", 0}});
    std::string expiredByTime = m_client->signIn();
    m_client->post("/__control/token-lifetime", {{"seconds", 900}});

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "access_token_missing"},
        {"not-a-jwt", "access_token_invalid"},
        {tampered, "access_token_invalid"},
        {expiredByTime, "access_token_expired"},
    };
    // Every refusal must be a 401 carrying its own message, checked once for each endpoint.
    for (const auto &[token, message] : refused) {
        DemoClient::Reply reply = m_client->get(target, token);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.body["message"].get<std::string>(), message);
    }

    // The valid token gets through (streams are read only as far as their head).
    httplib::Client client("127.0.0.1", m_port);
    int status = 0;
    // Calls httplib directly: the response handler records the status, and the content receiver
    // returns false at the first piece, so a stream is dropped after its head instead of being
    // read to its end.
    client.Get(
        target, {{"Authorization", "Bearer " + valid}},
        [&](const httplib::Response &response) {
            status = response.status;
            return true;
        },
        [](const char *, size_t) { return false; });
    QCOMPARE(status, 200);

    // Expiring every issued token ends both the untouched token and the one that just got through.
    m_client->post("/__control/expire-access-tokens", json::object());
    QCOMPARE(m_client->get(target, expiredByControl).status, 401);
    QCOMPARE(m_client->get(target, valid).status, 401);
}

void TestDemoService::accessTokenCarriesTheConfiguredLifetime()
{
    // With a 120 s lifetime, exp minus iat is exactly 120, whatever second the token was issued
    // in.
    m_client->post("/__control/token-lifetime", {{"seconds", 120}});
    json payload = jwtPayload(m_client->signIn());
    QCOMPARE(payload["exp"].get<int64_t>() - payload["iat"].get<int64_t>(), int64_t(120));
    QCOMPARE(payload["sub"].get<std::string>(), std::string("user_demo_rep"));
}

void TestDemoService::finishedCallLastsAsLongAsItsRecording()
{
    // The review shows the call's running time beside the player, and the chapters as a strip along the timeline:
    // "Ended 45:00" beside a 3:44 recording, or chapters too short to carry their titles, read as broken.
    std::string token = m_client->signIn();
    const std::string base = "/live-session/evt_globex_demo";
    const std::string org = "?organizationId=org_northwind";
    // All three reads are of the finished meeting evt_globex_demo; the QVERIFY2 prints the context
    // if a needed field is missing.
    json context = m_client->get(base + "/session-context" + org, token).body;
    json recording = m_client->get(base + "/recording" + org, token).body;
    json summary = m_client->get(base + "/session-review" + org, token).body["summary"];
    QVERIFY2(context["endedAt"].is_string() && recording["durationSeconds"].is_number(), context.dump().c_str());

    // Converts an ISO timestamp with milliseconds to milliseconds since the epoch.
    auto ms = [](const json &iso) {
        return QDateTime::fromString(QString::fromStdString(iso.get<std::string>()), Qt::ISODateWithMs).toMSecsSinceEpoch();
    };
    // Rounds the recording length to whole milliseconds before comparing it with the span from
    // startedAt to endedAt.
    const int64_t lengthMs = std::llround(recording["durationSeconds"].get<double>() * 1000);
    const int64_t ranMs = ms(context["endedAt"]) - ms(context["startedAt"]);
    // The bot joins a few seconds before its recording starts.
    QVERIFY2(ranMs >= lengthMs && ranMs - lengthMs <= 5000,
             qPrintable(QString("ran %1 ms, recording %2 ms").arg(ranMs).arg(lengthMs)));

    const json &chapters = summary["chapters"];
    QVERIFY(chapters.is_array() && chapters.size() >= 3);
    // Each chapter ends where the next one starts, and the last ends with the recording. Each must
    // span at least a tenth of the recording: 27 s of a 270 s call just passes.
    for (size_t i = 0; i < chapters.size(); ++i) {
        const json &chapter = chapters[i];
        QVERIFY(chapter["title"].is_string() && !chapter["title"].get<std::string>().empty());
        int64_t end = i + 1 < chapters.size() ? chapters[i + 1]["startMs"].get<int64_t>() : lengthMs;
        int64_t span = end - chapter["startMs"].get<int64_t>();
        QVERIFY2(span * 10 >= lengthMs, qPrintable(QString::fromStdString(chapter.dump())));
    }
}

// Plays five chunks on a paused call, then checks a full delivery, a resume after a given id with
// live continuation, an empty resume, and finally the delivery count of each connection.
void TestDemoService::transcriptResumesAfterLastEventId()
{
    std::string token = m_client->signIn();
    // A paused call plays chunks only when it is advanced, so the counts below are exact.
    QCOMPARE(m_client->post("/__control/call/start", {{"paused", true}}).status, 200);
    QCOMPARE(m_client->post("/__control/call/advance", {{"chunks", 5}}).body["chunksPlayed"].get<int>(), 5);

    // A first connection (the program sends "0") gets everything, each event's id being its chunkSeq.
    DemoClient::StreamResult first =
        m_client->stream(transcriptPath, token, std::string("0"),
                         [](const auto &events) { return chunkSeqs(events).size() >= 5; }, 3s);
    QCOMPARE(chunkSeqs(first.events), (std::vector<int>{1, 2, 3, 4, 5}));
    for (const DemoClient::Event &event : first.events)
        QCOMPARE(event.id, std::to_string(json::parse(event.data)["chunkSeq"].get<int>()));

    // A reconnect after chunk 3 replays only what came later, then carries on live.
    std::atomic<bool> advanced = false;
    // Advances the call while the resumed stream is open, so chunks 6 and 7 can arrive only live;
    // the 300 ms pause gives the stream time to connect and replay.
    std::thread speaker([&] {
        std::this_thread::sleep_for(300ms);
        m_client->post("/__control/call/advance", {{"chunks", 2}});
        advanced = true;
    });
    DemoClient::StreamResult resumed =
        m_client->stream(transcriptPath, token, std::string("3"),
                         [](const auto &events) { return chunkSeqs(events).size() >= 4; }, 5s);
    speaker.join();
    QVERIFY(advanced);
    // Ids 1 to 3 are skipped, 4 and 5 are replayed and 6 and 7 come live, all in one connection.
    QCOMPARE(chunkSeqs(resumed.events), (std::vector<int>{4, 5, 6, 7}));

    json chunk = json::parse(resumed.events.back().data);
    QVERIFY(chunk.contains("isRep") && chunk["isRep"].is_boolean());
    // The last chunk, 7, must start later than the first replayed chunk, 4.
    QVERIFY(chunk["startMs"].get<int64_t>() > json::parse(resumed.events.front().data)["startMs"].get<int64_t>());

    // Nothing to replay after the newest chunk.
    DemoClient::StreamResult upToDate =
        m_client->stream(transcriptPath, token, std::string("7"), [](const auto &) { return false; }, 800ms);
    // The condition never stops this stream, so it is read for the full 800 ms and must still
    // carry no chunk.
    QVERIFY(chunkSeqs(upToDate.events).empty());

    // Each connection's record says how many events it delivered, so a reader of the journal can tell a resume
    // that loses nothing from two connections opened from one point.
    auto delivered = [this] {
        std::vector<int> counts;
        // The journal is queried by path alone, without the query string.
        std::string path = transcriptPath.substr(0, transcriptPath.find('?'));
        for (const json &request : m_client->get("/__control/requests?path=" + path).body)
            counts.push_back(request.value("eventsDelivered", -1));
        return counts;
    };
    // QTRY_COMPARE polls until the journal matches or times out; the three connections above
    // delivered 5, 4 and 0 events, in that order.
    QTRY_COMPARE(delivered(), (std::vector<int>{5, 4, 0}));
}

// Each row gives a method, a path, a raw body and the expected status; bodies go out exactly as
// written, so malformed JSON reaches the service unchanged.
void TestDemoService::badRequestsAnswerWithAMessage_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");

    QTest::newRow("exchange: malformed JSON") << "POST" << "/auth/device/token" << "{\"userId\":" << 400;
    QTest::newRow("exchange: not an object") << "POST" << "/auth/device/token" << "[1,2]" << 400;
    QTest::newRow("exchange: missing deviceToken") << "POST" << "/auth/device/token" << "{\"userId\":\"u\"}" << 400;
    QTest::newRow("exchange: deviceToken not a string")
        << "POST" << "/auth/device/token" << "{\"userId\":\"u\",\"deviceToken\":7}" << 400;
    // GET rows carry an empty body, which is not sent.
    QTest::newRow("history: no workspace") << "GET" << "/live-session/history" << "" << 400;
    QTest::newRow("history: unknown workspace") << "GET" << "/live-session/history?organizationId=org_x" << "" << 404;
    QTest::newRow("context: unknown meeting")
        << "GET" << "/live-session/evt_nope/session-context?organizationId=org_northwind" << "" << 404;
    QTest::newRow("context: meeting of another workspace")
        << "GET" << "/live-session/evt_harbor_ops/session-context?organizationId=org_northwind" << "" << 404;
    QTest::newRow("ask: missing message")
        << "POST" << "/live-session/evt_globex_demo/coaching/ask" << "{\"organizationId\":\"org_northwind\"}" << 400;
    QTest::newRow("delete: botIds not a list")
        << "POST" << "/live-session/history/delete" << "{\"organizationId\":\"org_northwind\",\"botIds\":\"b\"}" << 400;
    QTest::newRow("share: no recipients")
        << "POST" << "/live-session/evt_globex_demo/summary/share"
        << "{\"organizationId\":\"org_northwind\",\"sectionKeys\":[\"overview\"]}" << 400;
    QTest::newRow("share: unknown section")
        << "POST" << "/live-session/evt_globex_demo/summary/share"
        << "{\"organizationId\":\"org_northwind\",\"sectionKeys\":[\"x\"],\"externalEmails\":[\"a@b.example\"]}" << 400;
    QTest::newRow("recording link: nothing playable")
        << "GET" << "/live-session/evt_hooli_sync/recording/stream-url?organizationId=org_northwind" << "" << 404;
}

void TestDemoService::badRequestsAnswerWithAMessage()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);

    // Signing in first makes sure each failure comes from the request itself and not from
    // authentication.
    std::string token = m_client->signIn();
    DemoClient::Reply reply = method == "GET" ? m_client->get(path.toStdString(), token)
                                              : m_client->post(path.toStdString(), json(body.toStdString()), token);
    QCOMPARE(reply.status, status);
    // Every refusal must be a JSON object with a non-empty string message.
    QVERIFY(reply.body.is_object() && reply.body["message"].is_string() && !reply.body["message"].empty());
    // The service is still answering.
    QCOMPARE(m_client->get("/healthz").status, 200);
}

// Runs the real binary, so SIGTERM goes through main's signal thread; both open streams must end
// with their final chunk instead of breaking off.
void TestDemoService::terminationEndsOpenStreamsCleanly()
{
    QProcess process;
    // Port 0 again; the port actually chosen is read from the first line the process prints.
    process.start(DEMO_SERVICE_BINARY, {"--port", "0", "--quiet", "--keepalive-ms", "300"});
    QVERIFY(process.waitForStarted());
    // Waits for the "listening on" line that main prints once bind has succeeded.
    QVERIFY(process.waitForReadyRead(5000));
    QRegularExpressionMatch match =
        QRegularExpression("listening on http://127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(process.readLine()));
    QVERIFY(match.hasMatch());
    DemoClient client(match.captured(1).toInt());
    std::string token = client.signIn();

    std::vector<DemoClient::StreamResult> results(2);
    std::vector<std::thread> readers;
    const std::string paths[] = {"/notifications/stream",
                                 "/live-session/evt_globex_demo/stream/transcript?organizationId=org_northwind"};
    // Each stream is read on its own thread with a condition that never stops it, so only the
    // server's end or the 10 s timeout can close it.
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&, i] {
            results[i] = client.stream(paths[i], token, std::nullopt, [](const auto &) { return false; }, 10s);
        });
    }
    // Gives both streams half a second to connect and receive data before the signal is sent.
    std::this_thread::sleep_for(500ms);
    process.terminate(); // SIGTERM
    for (std::thread &reader : readers)
        reader.join();

    for (const DemoClient::StreamResult &result : results) {
        // Each stream's raw text must begin with the ": connected" comment, showing it opened
        // before the shutdown.
        QVERIFY(result.raw.rfind(": connected", 0) == 0);
        QVERIFY2(result.endedCleanly, "a stream broke off instead of ending with its last chunk");
    }
    // The transcript stream must have delivered more than ten chunks before it ended.
    QVERIFY(chunkSeqs(results[1].events).size() > 10);
    // The process must exit on its own with status 0, which main returns when run reports success.
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// Two services on one port used to split the traffic between them without a word (the HTTP library's default
// SO_REUSEPORT); the second must refuse to start and say why.
void TestDemoService::secondServiceOnABusyPortIsRefused()
{
    const QString port = QString::number(m_port);
    QProcess second;
    second.start(DEMO_SERVICE_BINARY, {"--port", port, "--quiet"});
    QVERIFY(second.waitForStarted());
    // A second service still running after 5 s means it bound the port; it is killed so the test
    // does not leave it running.
    if (!second.waitForFinished(5000)) {
        second.kill();
        second.waitForFinished();
        QFAIL("a second service started on a port the first one listens on");
    }
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // Exit code 2 is what main returns for EADDRINUSE, kept apart from 1 for other listen errors.
    QCOMPARE(second.exitCode(), 2);
    const QString message = QString::fromUtf8(second.readAllStandardError());
    QVERIFY2(message.contains(QStringLiteral("port %1 on 127.0.0.1 is already in use").arg(port)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("--port N")), qPrintable(message));
    // The first service must still be answering after the refused start.
    QCOMPARE(m_client->get("/healthz").status, 200);
}

void TestDemoService::loadControlsFeedTheLiveStreams()
{
    std::string token = m_client->signIn();
    // Tips need a started call; before one exists, the control answers 404.
    QCOMPARE(m_client->post("/__control/call/tips", {{"count", 1}}).status, 404); // no call yet
    QCOMPARE(m_client->post("/__control/call/start", {{"paused", true}}).status, 200);
    QCOMPARE(m_client->post("/__control/call/advance", {{"chunks", 2}}).status, 200);

    // Tips: the deltas add up to the turn's text, whose last word is the marker the reply names with its stamp.
    DemoClient::Reply tips =
        m_client->post("/__control/call/tips", {{"count", 2}, {"deltas", 3}, {"deltaGapMs", 0}, {"gapMs", 0},
                                               {"turnAfterMs", 0}});
    QCOMPARE(tips.status, 200);
    QCOMPARE(tips.body["tips"].size(), size_t(2));
    // With every gap set to zero the tips come as fast as possible, and their stamps must still
    // not go backwards.
    QVERIFY(tips.body["tips"][1]["lastDeltaAtMs"].get<double>() >= tips.body["tips"][0]["lastDeltaAtMs"].get<double>());
    const std::string coachingPath = "/live-session/evt_discovery_acme/stream/coaching?organizationId=org_northwind";
    // Counts coaching.turn events; the stream is read until both tips' turns have arrived.
    auto turns = [](const std::vector<DemoClient::Event> &events) {
        return std::count_if(events.begin(), events.end(), [](const auto &e) { return e.event == "coaching.turn"; });
    };
    DemoClient::StreamResult coaching =
        m_client->stream(coachingPath, token, std::string("0"), [&](const auto &events) { return turns(events) >= 2; }, 3s);
    // streamed rebuilds each generation's text from its deltas and deltas counts them, so each
    // turn can be matched against exactly three pieces.
    std::map<std::string, std::string> streamed;
    std::map<std::string, int> deltas;
    std::set<std::string> endings;
    for (const DemoClient::Event &event : coaching.events) {
        json data = json::parse(event.data, nullptr, false);
        if (event.event == "coaching.delta") {
            streamed[data["generationId"]] += data["delta"].get<std::string>();
            ++deltas[data["generationId"]];
        } else if (event.event == "coaching.turn") {
            std::string text = data["suggestionText"];
            QCOMPARE(streamed[data["generationId"]], text);
            QCOMPARE(deltas[data["generationId"]], 3);
            // The last word of each turn is its marker; the set of markers found must equal the
            // set the tips reply listed.
            endings.insert(text.substr(text.rfind(' ') + 1));
        }
    }
    std::set<std::string> markers;
    for (const json &tip : tips.body["tips"])
        markers.insert(tip["marker"].get<std::string>());
    QCOMPARE(endings, markers);

    // Lines carry on from the script's, with tips and answers among them.
    DemoClient::Reply lines =
        m_client->post("/__control/call/lines", {{"count", 30}, {"tipEvery", 10}, {"answerEvery", 15}});
    QCOMPARE(lines.status, 200);
    // 30 lines with a tip every 10 and an answer every 15 give 3 tips and 2 answers.
    QCOMPARE(lines.body["tips"].get<int>(), 3);
    QCOMPARE(lines.body["answers"].get<int>(), 2);
    DemoClient::StreamResult transcript = m_client->stream(
        transcriptPath, token, std::string("0"), [](const auto &events) { return chunkSeqs(events).size() >= 32; }, 3s);
    // The 2 chunks from the earlier advance plus the 30 new lines make 32, numbered 1 to 32
    // without gaps.
    std::vector<int> expected(32);
    std::iota(expected.begin(), expected.end(), 1);
    QCOMPARE(chunkSeqs(transcript.events), expected);
    // The last line's text carries a marker made from its sequence number, padded to six digits.
    QVERIFY(json::parse(transcript.events.back().data)["text"].get<std::string>().find("linemark-000032") !=
            std::string::npos);

    // A big history: the seeded rows come after the catalog's.
    std::string org = "/live-session/history?organizationId=org_northwind";
    // Seeding adds rows after the catalog's instead of replacing them, and a count of 0 is refused
    // with 400.
    size_t before = m_client->get(org, token).body["sessions"].size();
    QCOMPARE(m_client->post("/__control/history/seed", {{"count", 500}}).status, 200);
    QCOMPARE(m_client->get(org, token).body["sessions"].size(), before + 500);
    QCOMPARE(m_client->post("/__control/history/seed", {{"count", 0}}).status, 400);

    // A seeded review of any length: its transcript, speaker lanes and recording all span the whole call.
    DemoClient::Reply seeded =
        m_client->post("/__control/review/seed", {{"minutes", 3}, {"calendarEventId", "evt:long"}});
    QCOMPARE(seeded.status, 200);
    // A 3-minute review gives 72 lines, one speaker segment each, and seeding the same
    // calendarEventId again is refused with 409.
    QCOMPARE(seeded.body["lines"].get<int>(), 72);
    QCOMPARE(m_client->post("/__control/review/seed", {{"minutes", 3}, {"calendarEventId", "evt:long"}}).status, 409);
    const std::string meeting = "/live-session/evt:long";
    json review = m_client->get(meeting + "/session-review?organizationId=org_northwind", token).body;
    QCOMPARE(review["review"]["speakerSegments"].size(), size_t(72));
    QCOMPARE(review["analysis"]["hints"].size(), size_t(4));
    QCOMPARE(review["summary"]["chapters"].size(), size_t(3));
    json recording = m_client->get(meeting + "/recording?organizationId=org_northwind", token).body;
    QCOMPARE(recording["verdict"].get<std::string>(), std::string("playable"));
    QCOMPARE(recording["durationSeconds"].get<double>(), 180.0);
    // The size follows the WAV layout: a 44-byte header plus 180 s × 8000 samples × 2 bytes.
    QCOMPARE(recording["sizeBytes"].get<int64_t>(), int64_t(44 + 180 * 8000 * 2));
    DemoClient::StreamResult replay = m_client->stream(
        meeting + "/stream/transcript?organizationId=org_northwind", token, std::string("0"),
        [](const auto &events) { return chunkSeqs(events).size() >= 72; }, 3s);
    QCOMPARE(chunkSeqs(replay.events).size(), size_t(72));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application object; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDemoService)
#include "tst_demo_service.moc"
