#include "tst_notification.h"

void TestNotification::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_clock = std::make_unique<FakeClock>();
    m_server = std::make_unique<RawHttpServer>();
    QVERIFY(m_server->listen());
    m_events = std::make_unique<RecordingEventSink>();
    m_network = std::make_unique<NetworkThread>();
    m_seen = std::make_unique<SeenStore>(m_dir->path(), *m_clock);
    m_shown.clear();
    m_service = std::make_unique<NotificationService>(
        NotificationService::Services{*m_events, *m_network, *m_seen, *m_clock, [this](const NotificationEvent& e) {
                                          QMutexLocker locker(&m_shownMutex);
                                          m_shown.append(e.notificationId);
                                      }});
}

void TestNotification::cleanup()
{
    m_network.reset(); // tasks end on their own thread before the service they report to goes
    m_service.reset();
    m_seen.reset();
    m_events.reset();
    m_server.reset();
    m_clock.reset();
    m_dir.reset();
}

void TestNotification::startService(const QString& baseUrl, const QString& token)
{
    m_service->start(baseUrl, token);
}

void TestNotification::seenInMemory_staysBounded()
{
    // A stream of ever new ids of a type this program does not know: none is kept in the file, and memory keeps
    // only the most recent ones.
    for (int i = 0; i < NotificationService::seenCapacity + 500; ++i)
        m_service->handle({QStringLiteral("flood-%1").arg(i), QStringLiteral("unknown-kind"), QString(), QString()});
    QCOMPARE(m_service->seenInMemory(), NotificationService::seenCapacity);
    // The most recent are still known: a repeat is dropped.
    m_service->handle({QStringLiteral("flood-%1").arg(NotificationService::seenCapacity + 499),
                       QStringLiteral("unknown-kind"), QString(), QString()});
    QCOMPARE(m_service->seenInMemory(), NotificationService::seenCapacity);
}

// --- blocks, data lines, the event record ----------------------------------------------------------------------

void TestNotification::streamUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("no slash") << QStringLiteral("https://api.example.com/v1");
    QTest::newRow("one slash") << QStringLiteral("https://api.example.com/v1/");
    QTest::newRow("several slashes") << QStringLiteral("https://api.example.com/v1///");
}

void TestNotification::streamUrl()
{
    QFETCH(QString, base);
    QCOMPARE(NotificationService::streamUrl(base), QStringLiteral("https://api.example.com/v1/notifications/stream"));
}

// --- the seen store and the intent queue ---------------------------------------------------------------------------

void TestNotification::seenStore_recordKeepsOneCompactRecordAndPrunes()
{
    writeText(seenPath(), SeenStore::toJson({{"old", kNow - kDay - 1}, {"a", kNow - 5}}));
    QVERIFY(!m_seen->record(QStringLiteral("a")));
    // Already there: no duplicate, and the file is rewritten anyway without the expired record.
    QCOMPARE(readText(seenPath()), QStringLiteral(R"([{"notification_id":"a","seen_at_ms":1759999999995}])"));
    m_clock->now += 7;
    QVERIFY(!m_seen->record(QStringLiteral("b\"<")));
    QCOMPARE(readText(seenPath()), QStringLiteral(R"([{"notification_id":"a","seen_at_ms":1759999999995},)"
                                                  R"({"notification_id":"b\"<","seen_at_ms":1760000000007}])"));
}

void TestNotification::seenStore_capsAt200()
{
    for (int i = 1; i <= 201; ++i) {
        m_clock->now = kNow + quint64(i);
        QVERIFY(!m_seen->record(QStringLiteral("n%1").arg(i)));
    }
    const QList<SeenStore::Record> records = SeenStore::readRecords(seenPath());
    QCOMPARE(records.size(), 200);
    QCOMPARE(records.first().notificationId, QStringLiteral("n2")); // the oldest went
    QCOMPARE(records.last().notificationId, QStringLiteral("n201"));
}

void TestNotification::seenStore_ageBoundary_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("kept");
    QTest::newRow("exactly 24 h") << qint64(kDay) << true;
    QTest::newRow("24 h and 1 ms") << qint64(kDay + 1) << false;
    QTest::newRow("from the future counts as new") << qint64(-60000) << true;
}

void TestNotification::seenStore_ageBoundary()
{
    QFETCH(qint64, age);
    QFETCH(bool, kept);
    writeText(seenPath(), SeenStore::toJson({{"x", quint64(qint64(kNow) - age)}}));
    QCOMPARE(m_seen->loadSeenIds(kDay).contains(QStringLiteral("x")), kept);
    QVERIFY(!m_seen->record(QStringLiteral("y")));
    QCOMPARE(SeenStore::readRecords(seenPath()).size(), kept ? 2 : 1);
}

void TestNotification::notificationFiles_invalidContentReadsAsEmpty_data()
{
    QTest::addColumn<QByteArray>("seen");
    QTest::addColumn<QByteArray>("intents");
    const QByteArray goodIntent = R"({"notificationId":"n","action":"open-widget","calendarEventId":"c",)"
                                  R"("clickedAtMs":1759999999000})";
    QTest::newRow("not JSON") << QByteArray("[{") << QByteArray("garbage");
    QTest::newRow("object, not array") << QByteArray("{}") << QByteArray("{}");
    QTest::newRow("one record lacks a key")
        << QByteArray(R"([{"notification_id":"a","seen_at_ms":1},{"notification_id":"b"}])")
        << "[" + goodIntent + R"(,{"notificationId":"m","action":"open-widget","clickedAtMs":1}])";
    QTest::newRow("wrong types") << QByteArray(R"([{"notification_id":7,"seen_at_ms":1}])")
                                 << QByteArray(R"([{"notificationId":"n","action":"open-widget",)"
                                               R"("calendarEventId":"c","clickedAtMs":"1"}])");
    QTest::newRow("negative or fractional time, unknown action")
        << QByteArray(R"([{"notification_id":"a","seen_at_ms":-1}])")
        << QByteArray(R"([{"notificationId":"n","action":"open","calendarEventId":"c","clickedAtMs":1.5}])");
}

void TestNotification::notificationFiles_invalidContentReadsAsEmpty()
{
    QFETCH(QByteArray, seen);
    QFETCH(QByteArray, intents);
    writeText(seenPath(), seen);
    writeText(intentsPath(), intents);
    QCOMPARE(m_seen->loadSeenIds(kDay), QStringList());
    IntentQueue queue(m_dir->path(), *m_clock);
    QCOMPARE(queue.drain().size(), 0);
    QVERIFY(!QFile::exists(intentsPath()));        // a malformed queue is deleted by the drain
    QVERIFY(!m_seen->record(QStringLiteral("z"))); // and a malformed seen store replaced by the next write
    QCOMPARE(m_seen->loadSeenIds(kDay), QStringList{"z"});
}

void TestNotification::seenStore_unwritableDirectoryIsLoggedAndAnswered()
{
    writeText(m_dir->filePath(QStringLiteral("file")), "x");
    SeenStore store(m_dir->filePath(QStringLiteral("file/sub")), *m_clock); // a file where a directory should be
    StderrCapture capture;
    const std::optional<QString> error = store.record(QStringLiteral("n1"));
    QVERIFY(error);
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("[notification] failed to persist seen id n1: ") + *error});
}

void TestNotification::intentQueue_keepsOnePerNotificationAndCapsAt25()
{
    IntentQueue queue(m_dir->path(), *m_clock);
    using A = NotificationIntent::Action;
    QVERIFY(!queue.enqueue({"n0", A::OpenAnalysis, "c\"0", kNow}));
    QCOMPARE(readText(intentsPath()), QStringLiteral(R"([{"notificationId":"n0","action":"open-analysis",)"
                                                     R"("calendarEventId":"c\"0","clickedAtMs":1760000000000}])"));
    QVERIFY(!queue.enqueue({"n0", A::OpenWidget, "other", kNow + 1}));
    QCOMPARE(IntentQueue::readIntents(intentsPath()).size(), 1);
    for (int i = 1; i <= 25; ++i)
        QVERIFY(!queue.enqueue({QStringLiteral("n%1").arg(i), A::OpenWidget, "c", kNow}));
    const QList<NotificationIntent> drained = queue.drain();
    QCOMPARE(drained.size(), 25);
    QCOMPARE(drained.first().notificationId, QStringLiteral("n1")); // the 26th pushed out the oldest
    QCOMPARE(drained.last().notificationId, QStringLiteral("n25"));
}

void TestNotification::intentQueue_drainAgeBoundaryAndDeletion_data()
{
    QTest::addColumn<quint64>("age");
    QTest::addColumn<int>("returned");
    QTest::newRow("exactly 15 min") << quint64(900'000) << 1;
    QTest::newRow("15 min and 1 ms") << quint64(900'001) << 0;
}

void TestNotification::intentQueue_drainAgeBoundaryAndDeletion()
{
    QFETCH(quint64, age);
    QFETCH(int, returned);
    IntentQueue queue(m_dir->path(), *m_clock);
    QVERIFY(!queue.enqueue({"n", NotificationIntent::Action::OpenWidget, "c", kNow}));
    m_clock->now = kNow + age;
    QCOMPARE(queue.drain().size(), returned);
    QVERIFY(!QFile::exists(intentsPath()));
    QCOMPARE(queue.drain().size(), 0); // handed out to one drain only
}

void TestNotification::intentQueue_drainWithoutFileOrDirectory()
{
    QCOMPARE(IntentQueue(m_dir->path(), *m_clock).drain().size(), 0);
    IntentQueue nowhere(QString(), *m_clock);
    QCOMPARE(nowhere.drain().size(), 0);
    QVERIFY(nowhere.enqueue({"n", NotificationIntent::Action::OpenWidget, "c", kNow}));
}

// --- toasts and clicks -------------------------------------------------------------------------------------------

void TestNotification::toastContent_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("meeting") << QStringLiteral("meeting-starting") << QStringLiteral(" Acme <b>sync</b> ")
                             << QStringList{"Meeting:  Acme <b>sync</b> ",
                                            "Want Orin to coach you on \" Acme <b>sync</b> \"?", "Join Meeting",
                                            "open-widget"};
    QTest::newRow("meeting with an empty title")
        << QStringLiteral("meeting-starting") << QString()
        << QStringList{"Meeting: ", "Want Orin to coach you on \"\"?", "Join Meeting", "open-widget"};
    QTest::newRow("analysis") << QStringLiteral("post-call-analysis-ready") << QStringLiteral("Acme")
                              << QStringList{"Call analysis ready", "Your coaching report for \"Acme\" is ready.",
                                             "View Call Analysis", "open-analysis"};
}

void TestNotification::toastContent()
{
    QFETCH(QString, type);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    const ToastContent c = ToastContent::forEvent({QStringLiteral("n"), type, QStringLiteral("c"), title});
    QCOMPARE(QStringList({c.title, c.body, c.buttonLabel, NotificationIntent::actionName(c.action)}), texts);
}

void TestNotification::click_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<QString>>("argument");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("queued"); // action name, or empty when nothing is queued
    QTest::addColumn<int>("raised");
    const std::optional<QString> body;
    QTest::newRow("body of a meeting") << "meeting-starting" << body << "response=ClickedBody id=n1"
                                       << "open-widget" << 0;
    QTest::newRow("empty argument is the body")
        << "meeting-starting" << std::optional<QString>(QString()) << "response=ClickedBody id=n1"
        << "open-widget" << 0;
    QTest::newRow("button of an analysis")
        << "post-call-analysis-ready" << std::optional<QString>("open") << "response=ClickedButton id=n1"
        << "open-analysis" << 1;
    QTest::newRow("unknown argument") << "post-call-analysis-ready" << std::optional<QString>("snooze")
                                      << "response=Unrecognised id=n1" << QString() << 0;
}

void TestNotification::click()
{
    QFETCH(QString, type);
    QFETCH(std::optional<QString>, argument);
    QFETCH(QString, logLine);
    QFETCH(QString, queued);
    QFETCH(int, raised);
    FakePlatform platform;
    IntentQueue queue(m_dir->path(), *m_clock);
    int raises = 0;
    NotificationToaster toaster({platform, queue, *m_events, *m_clock, [&raises] { ++raises; }, {}});
    toaster.show({QStringLiteral("n1"), type, QStringLiteral("evt_9"), QStringLiteral("Acme")});
    QTRY_COMPARE(platform.toasts.size(), 1);

    StderrCapture capture;
    platform.toasts.first().activated(argument);
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("[notification] ") + logLine});
    const QList<NotificationIntent> intents = IntentQueue::readIntents(intentsPath());
    QCOMPARE(intents.size(), queued.isEmpty() ? 0 : 1);
    if (!queued.isEmpty()) {
        QCOMPARE(NotificationIntent::actionName(intents.first().action), queued);
        QCOMPARE(intents.first().calendarEventId, QStringLiteral("evt_9"));
        QCOMPARE(intents.first().clickedAtMs, kNow);
    }
    QCOMPARE(raises, raised);
    QCOMPARE(m_events->count(QStringLiteral("notification:intent-available")), queued.isEmpty() ? 0 : 1);
}

void TestNotification::click_secondForSameNotificationQueuesNothingNewButTellsAgain()
{
    FakePlatform platform;
    IntentQueue queue(m_dir->path(), *m_clock);
    int raises = 0;
    NotificationToaster toaster({platform, queue, *m_events, *m_clock, [&raises] { ++raises; }, {}});
    toaster.activated("n1", "evt_1", NotificationIntent::Action::OpenAnalysis, std::nullopt);
    m_clock->now += 1000;
    toaster.activated("n1", "evt_1", NotificationIntent::Action::OpenAnalysis, QStringLiteral("open"));
    const QList<NotificationIntent> intents = queue.drain();
    QCOMPARE(intents.size(), 1);
    QCOMPARE(intents.first().clickedAtMs, kNow);
    QCOMPARE(raises, 2);
    QCOMPARE(m_events->count(QStringLiteral("notification:intent-available")), 2);
}

void TestNotification::click_withoutDataDirectoryIsDropped()
{
    FakePlatform platform;
    IntentQueue nowhere(QString(), *m_clock);
    int raises = 0;
    NotificationToaster toaster({platform, nowhere, *m_events, *m_clock, [&raises] { ++raises; }, {}});
    StderrCapture capture;
    toaster.activated("n1", "evt_1", NotificationIntent::Action::OpenAnalysis, std::nullopt);
    QCOMPARE(capture.lines(), QStringList({"[notification] response=ClickedBody id=n1",
                                           "[notification] no app data dir — dropping intent"}));
    QCOMPARE(raises, 0);
    QCOMPARE(m_events->count(), 0);
}

void TestNotification::toastFailure_fallsBackToPlainNotification()
{
    FakePlatform platform;
    platform.toastError = QStringLiteral("no daemon");
    IntentQueue queue(m_dir->path(), *m_clock);
    QStringList plain;
    std::optional<QString> plainError;
    NotificationToaster toaster({platform, queue, *m_events, *m_clock, {}, [&](const QString& t, const QString& b) {
                                     plain << t << b;
                                     return plainError;
                                 }});
    StderrCapture capture;
    toaster.show({"n1", "post-call-analysis-ready", "evt_1", "Acme"});
    QTRY_COMPARE(plain, QStringList({"Call analysis ready", "Your coaching report for \"Acme\" is ready."}));
    plainError = QStringLiteral("no tray");
    toaster.show({"n2", "meeting-starting", "evt_1", "Acme"});
    QTRY_COMPARE(capture.lines().size(), 3);
    QCOMPARE(capture.lines(), QStringList({"[notification] Windows toast failed: no daemon",
                                           "[notification] Windows toast failed: no daemon",
                                           "[notification] plugin fallback failed: no tray"}));
}

// --- the stream task ---------------------------------------------------------------------------------------------

void TestNotification::request_urlAndHeadersInOrder()
{
    m_server->respondWith(RawResponse().send(RawResponse::eventStreamHead()).waitFor(QStringLiteral("never")));
    startService(m_server->url(QStringLiteral("/api//")).toString(), QStringLiteral("abc.def"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, kWaitMs);
    const QByteArray head = m_server->requests().first();
    QVERIFY2(head.startsWith("GET /api/notifications/stream HTTP/1.1\r\n"), head.constData());
    QCOMPARE(RawHttpServer::headerValue(head, "Authorization"), QByteArray("Bearer abc.def"));
    QCOMPARE(RawHttpServer::headerValue(head, "Accept"), QByteArray("text/event-stream"));
    QCOMPARE(RawHttpServer::headerValue(head, "Cache-Control"), QByteArray("no-cache"));
    QVERIFY(RawHttpServer::headerValue(head, "Last-Event-ID").isNull());
    const QList<QByteArray> names = RawHttpServer::headerNames(head);
    const qsizetype auth = names.indexOf("Authorization");
    QVERIFY(auth >= 0 && names.indexOf("Accept") == auth + 1 && names.indexOf("Cache-Control") == auth + 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_events->lines(), QStringList{"notification:stream:open null"}, kWaitMs);
}

void TestNotification::outcomes_data()
{
    QTest::addColumn<RawResponse>("response");
    QTest::addColumn<QString>("detail");
    QTest::newRow("503") << RawResponse().send(RawResponse::head(503, "Busy", {"Content-Length: 0"})).close()
                         << QStringLiteral("status 503 Service Unavailable");
    QTest::newRow("status without a standard reason")
        << RawResponse().send(RawResponse::head(599, "Odd", {"Content-Length: 0"})).close()
        << QStringLiteral("status 599 <unknown status code>");
    QTest::newRow("body breaks off") << RawResponse()
                                            .send(RawResponse::head(200, "OK", {"Transfer-Encoding: chunked"}) +
                                                  RawResponse::chunk(": hi\n\n"))
                                            .pause(50)
                                            .abort()
                                     << QString();
}

void TestNotification::outcomes()
{
    QFETCH(RawResponse, response);
    QFETCH(QString, detail);
    m_server->respondWith(response);
    StderrCapture capture;
    startService(m_server->url(QString()).toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_clock->pending(), 1, kWaitMs);
    const QList<RecordingEventSink::Entry> errors = m_events->entries(QStringLiteral("notification:stream:error"));
    QCOMPARE(errors.size(), 1);
    const QJsonObject payload = QJsonDocument::fromJson(errors.first().payload.toUtf8()).object();
    QCOMPARE(errors.first().payload.left(20), QStringLiteral(R"({"kind":"transport",)"));
    if (!detail.isEmpty())
        QCOMPARE(payload.value("detail").toString(), detail);
    QVERIFY(!payload.value("detail").toString().isEmpty());
    QCOMPARE(capture.lines(),
             QStringList{QStringLiteral("[notification] stream error: ") + payload.value("detail").toString()});
    QCOMPARE(m_clock->requested(), QList<int>{1000});
}

void TestNotification::unauthorized_endsTaskWithOneEvent()
{
    m_server->respondWith(RawResponse().send(RawResponse::head(401, "Unauthorized", {"Content-Length: 0"})).close());
    StderrCapture capture;
    startService(m_server->url(QString()).toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_events->count(), 1, kWaitMs);
    QCOMPARE(m_events->lines(), QStringList{R"(notification:stream:error {"kind":"unauthorized",)"
                                            R"("detail":"stream returned 401"})"});
    QCOMPARE(capture.lines(), QStringList{"[notification] stream unauthorized — awaiting new token"});
    QTest::qWait(200);
    QCOMPARE(m_clock->pending(), 0); // no retry until the next start
    QCOMPARE(m_server->acceptedConnections(), 1);
}

void TestNotification::backOff_doublesToThirtySecondsAndResetsOnlyWhenTheBodyEnds()
{
    int connection = 0;
    m_server->setHandler([&connection](const QByteArray&) {
        ++connection;
        // Seven refusals, one stream that opens and ends normally, then refusals again.
        if (connection == 8)
            return RawResponse().send(RawResponse::eventStreamHead() + ": hi\n\n").close();
        return RawResponse().send(RawResponse::head(503, "Busy", {"Content-Length: 0"})).close();
    });
    startService(m_server->url(QString()).toString());
    for (int attempt = 1; attempt <= 8; ++attempt) {
        QTRY_COMPARE_WITH_TIMEOUT(m_clock->pending(), 1, kWaitMs);
        m_clock->fire();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->acceptedConnections(), attempt + 1, kWaitMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_clock->pending(), 1, kWaitMs);
    QCOMPARE(m_clock->requested(), QList<int>({1000, 2000, 4000, 8000, 16000, 30000, 30000, 1000, 2000}));
    QCOMPARE(m_events->count(QStringLiteral("notification:stream:open")), 1);
}

void TestNotification::events_meetingIsAnnouncedThenShownOnce()
{
    m_server->respondWith(RawResponse()
                              .send(RawResponse::eventStreamHead())
                              .sendPieces({streamEvent("n1").left(30), streamEvent("n1").mid(30) + streamEvent("n1"),
                                           streamEvent("n2", "post-call-analysis-ready", "evt_2")})
                              .waitFor(QStringLiteral("never")));
    startService(m_server->url(QString()).toString());
    QTRY_COMPARE_WITH_TIMEOUT(shownIds(), QStringList({"n1", "n2"}), kWaitMs);
    QCOMPARE(m_events->lines(), QStringList({"notification:stream:open null",
                                             R"(notification:meeting-starting {"calendarEventId":"evt_1"})"}));
    QCOMPARE(m_seen->loadSeenIds(kDay), QStringList({"n1", "n2"}));
}

void TestNotification::events_badPayloadAndUnknownTypeAreSkipped()
{
    m_server->respondWith(RawResponse()
                              .send(RawResponse::eventStreamHead() + "data: {\"notificationId\":\"x\"}\n\n" +
                                    streamEvent("u1", "calendar-sync") + streamEvent("u1") + streamEvent("n1"))
                              .waitFor(QStringLiteral("never")));
    StderrCapture capture;
    startService(m_server->url(QString()).toString());
    QTRY_COMPARE_WITH_TIMEOUT(shownIds(), QStringList{"n1"}, kWaitMs);
    QCOMPARE(capture.lines(), QStringList({"[notification] bad event payload: missing field `type`",
                                           "[notification] unknown type 'calendar-sync' — ignoring"}));
    // The unknown type's id stays taken in memory (the meeting with the same id is dropped) but is not persisted.
    QCOMPARE(m_seen->loadSeenIds(kDay), QStringList{"n1"});
}

void TestNotification::seen_surviveStreamRestartAndSeedFromStore()
{
    writeText(seenPath(), SeenStore::toJson({{"stored", kNow - kDay}, {"expired", kNow - kDay - 1}}));
    m_server->respondWith(
        RawResponse()
            .send(RawResponse::eventStreamHead() + streamEvent("stored") + streamEvent("expired") + streamEvent("n1"))
            .waitFor(QStringLiteral("never")));
    startService(m_server->url(QString()).toString());
    QTRY_COMPARE_WITH_TIMEOUT(shownIds(), QStringList({"expired", "n1"}), kWaitMs);
    startService(m_server->url(QString()).toString(), QStringLiteral("new-token"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->acceptedConnections(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_events->count(QStringLiteral("notification:stream:open")), 2, kWaitMs);
    QTest::qWait(200);
    QCOMPARE(shownIds(), QStringList({"expired", "n1"}));
}

void TestNotification::stop_midBodyEmitsNothingMoreAndClosesConnection()
{
    m_server->respondWith(RawResponse()
                              .send(RawResponse::eventStreamHead() + streamEvent("n1"))
                              .waitFor(QStringLiteral("more"))
                              .send(streamEvent("n2")));
    QSignalSpy disconnected(m_server.get(), &RawHttpServer::clientDisconnected);
    startService(m_server->url(QString()).toString());
    QTRY_COMPARE_WITH_TIMEOUT(shownIds(), QStringList{"n1"}, kWaitMs);
    const int eventsBefore = m_events->count();
    m_service->stop();
    QVERIFY(disconnected.wait(kWaitMs));
    m_server->openGate(QStringLiteral("more"));
    QTest::qWait(200);
    QCOMPARE(shownIds(), QStringList{"n1"});
    QCOMPARE(m_events->count(), eventsBefore);
    QCOMPARE(m_clock->pending(), 0);
}

void TestNotification::restart_supersedesPreviousTaskSilently()
{
    int connection = 0;
    m_server->setHandler([&connection](const QByteArray&) {
        ++connection;
        if (connection == 1)
            return RawResponse().send(RawResponse::head(503, "Busy", {"Content-Length: 0"})).close();
        return RawResponse().send(RawResponse::eventStreamHead()).waitFor(QStringLiteral("never"));
    });
    startService(m_server->url(QString()).toString(), QStringLiteral("old"));
    QTRY_COMPARE_WITH_TIMEOUT(m_clock->pending(), 1, kWaitMs); // the old task waits to reconnect
    startService(m_server->url(QString()).toString(), QStringLiteral("new"));
    QTRY_COMPARE_WITH_TIMEOUT(m_events->count(QStringLiteral("notification:stream:open")), 1, kWaitMs);
    m_clock->fire(); // the old task's wait ends: it must not connect again
    QTest::qWait(200);
    QCOMPARE(m_server->acceptedConnections(), 2);
    QCOMPARE(RawHttpServer::headerValue(m_server->requests().last(), "Authorization"), QByteArray("Bearer new"));
}

void TestNotification::oversizedBlock_failsTheConnection()
{
    m_server->respondWith(
        RawResponse()
            .send(RawResponse::eventStreamHead() + "data: " + QByteArray(BlockCutter::defaultMaxPendingBytes + 10, 'x'))
            .waitFor(QStringLiteral("never")));
    startService(m_server->url(QString()).toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_events->count(QStringLiteral("notification:stream:error")), 1, kWaitMs);
    QCOMPARE(
        m_events->entries(QStringLiteral("notification:stream:error")).first().payload,
        QStringLiteral(R"({"kind":"transport","detail":"event block exceeds 1048576 bytes without a blank line"})"));
    QTRY_COMPARE_WITH_TIMEOUT(m_clock->pending(), 1, kWaitMs);
}

void TestNotification::commands_argumentsAndDrainReply()
{
    CommandRegistry registry;
    IntentQueue queue(m_dir->path(), *m_clock);
    registerNotificationCommands(registry, *m_service, queue, {QStringLiteral("http://127.0.0.1:4010")});
    auto call = [&registry](const QString& name, const QJsonObject& args) {
        CommandReply reply;
        (*registry.find(name))({name, QStringLiteral("main"), args}, [&reply](const CommandReply& r) { reply = r; });
        return reply;
    };
    const CommandReply missing = call(QStringLiteral("start_notification_stream"), {{"baseUrl", "http://x"}});
    QVERIFY(!missing.ok);
    QCOMPARE(missing.error, QStringLiteral("invalid args `token` for command `start_notification_stream`: command "
                                           "start_notification_stream missing required key token"));
    QCOMPARE(m_service->generation(), quint64(0));

    // The bearer token never leaves for another origin, however the page spells it.
    for (const char* base : {"http://127.0.0.1:4011", "https://127.0.0.1:4010", "http://evil.example", "file:///tmp"}) {
        const CommandReply refused =
            call(QStringLiteral("start_notification_stream"), {{"baseUrl", base}, {"token", "secret-bearer"}});
        QVERIFY2(!refused.ok, base);
        QVERIFY2(refused.error.startsWith(QStringLiteral("notification stream refused: ")), qPrintable(refused.error));
    }
    QCOMPARE(m_service->generation(), quint64(0));

    QVERIFY(!queue.enqueue({"n1", NotificationIntent::Action::OpenAnalysis, "evt_1", kNow}));
    const CommandReply drained = call(QStringLiteral("drain_notification_intents"), {});
    QVERIFY(drained.ok);
    const QJsonArray expected{QJsonObject{{"notificationId", "n1"},
                                          {"action", "open-analysis"},
                                          {"calendarEventId", "evt_1"},
                                          {"clickedAtMs", double(kNow)}}};
    QCOMPARE(drained.value.toArray(), expected);
    QCOMPARE(call(QStringLiteral("drain_notification_intents"), {}).value.toArray(), QJsonArray());
    QVERIFY(call(QStringLiteral("stop_notification_stream"), {}).ok);
    QCOMPARE(m_service->generation(), quint64(1));
}

QTEST_MAIN(TestNotification)
#include "moc_tst_notification.cpp"
