// The notification stream's block cutter and the strict reader of one notification event.

#include "tst_rules_notification.h"

#include "notification/stream/BlockCutter.h"
#include "notification/stream/NotificationEvent.h"

#include <QtTest>

void TestRulesNotification::blockCutter_data()
{
    // Each row's chunks go to one cutter in order, so anything split between chunks must wait in
    // the cutter's pending bytes until its block ends.
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("payloads");

    QTest::newRow("data line after an event line")
        << QList<QByteArray>{"event: notification\ndata: {}\n\n"} << QStringList{"{}"};
    QTest::newRow("data without the space is ignored") << QList<QByteArray>{"data:{}\n\n"} << QStringList();
    QTest::newRow("only the first data line counts") << QList<QByteArray>{"data: a\ndata: b\n\n"} << QStringList{"a"};
    // Only LF LF ends a block: with CR LF pairs throughout, no block ever finishes and nothing is
    // emitted.
    QTest::newRow("CR LF CR LF is no separator")
        << QList<QByteArray>{"data: a\r\n\r\ndata: b\r\n\r\n"} << QStringList();
    QTest::newRow("CR LF lines inside, LF LF after") << QList<QByteArray>{"id: 1\r\ndata: a\r\n\n"} << QStringList{"a"};
    // Just the one CR before each line's LF is stripped; a second CR stays in the payload.
    QTest::newRow("only one CR is removed") << QList<QByteArray>{"data: a\r\r\n\n"} << QStringList{"a\r"};
    QTest::newRow("comments and blocks without data")
        << QList<QByteArray>{": keep-alive\n\nevent: x\n\n"} << QStringList();
    QTest::newRow("separator split across chunks")
        << QList<QByteArray>{"data: a\n", "\ndata: b\n\n"} << QStringList{"a", "b"};
    // The two bytes of one character arrive in separate chunks, and the expected é rules out
    // decoding chunk by chunk.
    QTest::newRow("character split across chunks")
        << QList<QByteArray>{"data: \xc3", "\xa9\n\n"} << QStringList{QStringLiteral("\u00e9")};
    QTest::newRow("invalid UTF-8 becomes U+FFFD")
        << QList<QByteArray>{"data: \xff-\xe2\x82\n\n"} << QStringList{QStringLiteral("\ufffd-\ufffd")};
    QTest::newRow("unfinished block waits") << QList<QByteArray>{"data: a\n"} << QStringList();
    QTest::newRow("empty data") << QList<QByteArray>{"data: \n\n"} << QStringList{QString()};
}

void TestRulesNotification::blockCutter()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, payloads);
    BlockCutter cutter;
    QStringList out;
    for (const QByteArray& chunk : chunks)
        QCOMPARE(cutter.feed(chunk, out), BlockCutter::Status::Ok);
    QCOMPARE(out, payloads);
}

void TestRulesNotification::blockCutter_boundsAPendingBlock()
{
    // With a bound of 1000, the first feed finishes the 600-byte block and keeps the 900 bytes
    // after the blank line pending, which is within the bound.
    BlockCutter cutter(1000);
    QStringList out;
    QCOMPARE(cutter.feed(QByteArray(600, 'x') + "\n\n" + QByteArray(900, 'y'), out), BlockCutter::Status::Ok);
    QCOMPARE(cutter.pendingBytes(), 900);
    // 10 MB without a blank line: refused at the bound, and the buffer is let go.
    QCOMPARE(cutter.feed(QByteArray(10 * 1024 * 1024, 'z'), out), BlockCutter::Status::Overflow);
    QCOMPARE(cutter.pendingBytes(), 0);
}

void TestRulesNotification::parse_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error"); // empty: parsed

    const QString ok;
    // Leading and trailing white space and extra keys holding arrays, objects, null and numbers
    // are all accepted around the four required strings.
    QTest::newRow("four strings, others ignored, white space around")
        << QStringLiteral(" \n{\"notificationId\":\"n\",\"type\":\"t\",\"calendarEventId\":\"c\",\"title\":\"T\","
                          "\"extra\":[1,{\"a\":null}],\"n\":-1.5e3}\t")
        << ok;
    QTest::newRow("missing title") << QStringLiteral(R"({"notificationId":"n","type":"t","calendarEventId":"c"})")
                                   << QStringLiteral("missing field `title`");
    QTest::newRow("duplicate key")
        << QStringLiteral(R"({"notificationId":"n","type":"t","type":"u","calendarEventId":"c","title":"T"})")
        << QStringLiteral("duplicate field `type`");
    QTest::newRow("number for a string")
        << QStringLiteral(R"({"notificationId":5,"type":"t","calendarEventId":"c","title":"T"})")
        << QStringLiteral("invalid type: number, expected a string for `notificationId`");
    QTest::newRow("null for a string") << QStringLiteral(
                                              R"({"notificationId":"n","type":"t","calendarEventId":"c","title":null})")
                                       << QStringLiteral("invalid type: null, expected a string for `title`");
    QTest::newRow("array, not an object")
        << QStringLiteral("[]") << QStringLiteral("invalid type: sequence, expected a notification object");
    // The object ends at column 67 and a space follows, so the x at column 69 is the first
    // trailing character; columns count from 1.
    QTest::newRow("something after the object")
        << QStringLiteral(R"({"notificationId":"n","type":"t","calendarEventId":"c","title":"T"} x)")
        << QStringLiteral("trailing characters at column 69");
    // The 21 characters end without a closing brace; the error is placed at column 22, just past
    // the end, as the empty row's is at column 1.
    QTest::newRow("cut off") << QStringLiteral(R"({"notificationId":"n")")
                             << QStringLiteral("EOF while parsing an object at column 22");
    QTest::newRow("empty") << QString() << QStringLiteral("EOF while parsing a value at column 1");
    QTest::newRow("hex escape") << QStringLiteral(
                                       R"({"notificationId":"n","type":"t","calendarEventId":"c","title":"\u0054"})")
                                << ok;
    // A number conversion would read each of these as a code unit.
    const QStringList notHex{QStringLiteral("00") + QChar(0) + u'9', QStringLiteral("+054"), QStringLiteral(" 054"),
                             QStringLiteral("0x54")};
    for (const QString& digits : notHex)
        QTest::newRow(qPrintable(QStringLiteral("hex escape %1").arg(QString(digits).replace(QChar(0), u'@'))))
            << QStringLiteral(R"({"notificationId":"n","type":"t","calendarEventId":"c","title":"\u%1"})").arg(digits)
            << QStringLiteral("invalid escape at column 67");
    // After the five characters {"x": the expected column 71 falls on the 66th [ of 5000, so
    // nesting is cut off early even under a key whose value is otherwise ignored.
    QTest::newRow("deep nesting in an ignored key")
        << QStringLiteral("{\"x\":") + QString(5000, u'[') << QStringLiteral("recursion limit exceeded at column 71");
}

void TestRulesNotification::parse()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    const auto parsed = NotificationEvent::parse(json);
    if (error.isEmpty()) {
        // get_if exposes the refusal text so a wrongly refused row fails with the parser's own
        // message.
        if (const QString* failure = std::get_if<QString>(&parsed))
            QFAIL(qPrintable(*failure));
        const auto& e = std::get<NotificationEvent>(parsed);
        QCOMPARE(QStringList({e.notificationId, e.type, e.calendarEventId, e.title}),
                 QStringList({"n", "t", "c", "T"}));
    } else {
        QVERIFY(std::holds_alternative<QString>(parsed));
        QCOMPARE(std::get<QString>(parsed), error);
    }
}

QTEST_GUILESS_MAIN(TestRulesNotification)
