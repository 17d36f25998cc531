// The server-sent-event line cutter, its field rules and bounds, the event's JSON form and the lossy UTF-8 decoder.

#include "tst_rules_sse.h"

#include "rules/Utf8.h"
#include "sse_relay/SseMessage.h"
#include "sse_relay/SseParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Feeds all chunks to one parser and returns each finished message as its JSON text; any non-Ok
// status turns the whole result into a single "<failed>" entry so the comparison with the expected
// list fails.
QStringList parseAll(const QList<QByteArrayView>& chunks)
{
    SseParser parser;
    QList<SseMessage> messages;
    for (const QByteArrayView chunk : chunks) {
        if (parser.feed(chunk, messages) != SseParser::Status::Ok)
            return {QStringLiteral("<failed>")};
    }
    QStringList out;
    for (const SseMessage& m : messages)
        out.append(m.toJson());
    return out;
}

// Builds an expected message through the same toJson, defaulting to the "message" event and no id,
// so each row states only what differs.
QString message(const QString& data, const QString& event = QStringLiteral("message"),
                const std::optional<QString>& id = std::nullopt)
{
    return SseMessage{id, event, data}.toJson();
}

} // namespace

void TestRulesSse::fieldParsing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("messages");

    // Every row sharing a expects the value "a" once the white space after the colon is stripped,
    // including the non-ASCII spaces of the Unicode row.
    const QStringList a{message(QStringLiteral("a"))};
    QTest::newRow("no space") << QByteArray("data:a\n\n") << a;
    QTest::newRow("one space") << QByteArray("data: a\n\n") << a;
    QTest::newRow("several spaces") << QByteArray("data:   a\n\n") << a;
    QTest::newRow("tab") << QByteArray("data:\ta\n\n") << a;
    QTest::newRow("Unicode white space (ideographic, no-break)") << QByteArray("data:\xe3\x80\x80\xc2\xa0 a\n\n") << a;
    QTest::newRow("trailing space stays") << QByteArray("data: a \n\n") << QStringList{message(QStringLiteral("a "))};
    QTest::newRow("value keeps later colons")
        << QByteArray("data: a: b\n\n") << QStringList{message(QStringLiteral("a: b"))};
    QTest::newRow("two data lines joined by LF")
        << QByteArray("data: a\ndata: b\n\n") << QStringList{message(QStringLiteral("a\nb"))};
    QTest::newRow("field without colon ignored") << QByteArray("data\n\n") << QStringList();
    QTest::newRow("empty data line gives empty data") << QByteArray("data:\n\n") << QStringList{message(QString())};
    // The blank line after event and id ends an event without data, which emits nothing and
    // discards both fields, so y comes with the default type and no id.
    QTest::newRow("blank line without data resets type and id")
        << QByteArray("event: x\nid: 1\n\ndata: y\n\n") << QStringList{message(QStringLiteral("y"))};
    QTest::newRow("id is not carried to the next event")
        << QByteArray("id: 7\ndata: a\n\ndata: b\n\n")
        << QStringList{message(QStringLiteral("a"), QStringLiteral("message"), QStringLiteral("7")),
                       message(QStringLiteral("b"))};
    // An id line with no value gives an empty string, which differs from the absent id that
    // message() writes by default.
    QTest::newRow("empty id is an empty string")
        << QByteArray("id:\ndata: a\n\n")
        << QStringList{message(QStringLiteral("a"), QStringLiteral("message"), QString(""))};
    QTest::newRow("last id line wins") << QByteArray("id: 1\nid: 2\ndata: a\n\n")
                                       << QStringList{message(QStringLiteral("a"), QStringLiteral("message"),
                                                              QStringLiteral("2"))};
    QTest::newRow("event type") << QByteArray("event: ping\ndata: x\n\n")
                                << QStringList{message(QStringLiteral("x"), QStringLiteral("ping"))};
    QTest::newRow("empty event type") << QByteArray("event:\ndata: x\n\n")
                                      << QStringList{message(QStringLiteral("x"), QString())};
    QTest::newRow("field names are case-sensitive") << QByteArray("Data: x\nEVENT: y\n\n") << QStringList();
    QTest::newRow("retry and unknown fields ignored")
        << QByteArray("retry: 10\nfoo: bar\ndata: z\n\n") << QStringList{message(QStringLiteral("z"))};
    QTest::newRow("comment") << QByteArray(": keep-alive\n\n") << QStringList();
    QTest::newRow("CR LF line ends") << QByteArray("event: e\r\ndata: a\r\ndata: b\r\n\r\n")
                                     << QStringList{message(QStringLiteral("a\nb"), QStringLiteral("e"))};
    // Only LF ends a line, so the lone CR and the text after it stay inside the first data value.
    QTest::newRow("lone CR is no line end")
        << QByteArray("data: a\rdata: b\n\n") << QStringList{message(QStringLiteral("a\rdata: b"))};
    QTest::newRow("only one CR is removed")
        << QByteArray("data: a\r\r\n\n") << QStringList{message(QStringLiteral("a\r"))};
    QTest::newRow("event without its blank line is dropped") << QByteArray("data: x\n") << QStringList();
    // The final "data: y" has no line end and no blank line, so it never becomes a message.
    QTest::newRow("partial line is dropped") << QByteArray("data: x\n\ndata: y") << QStringList{message("x")};
    QTest::newRow("invalid UTF-8 becomes U+FFFD")
        << QByteArray("data: \xff-\xe2\x82-\n\n") << QStringList{message(QStringLiteral("\ufffd-\ufffd-"))};
    // The two bytes of the cut sequence become one U+FFFD and the LF after them still ends the
    // line, so the two data lines join with LF.
    QTest::newRow("invalid bytes do not swallow the line end")
        << QByteArray("data: \xe2\x82\ndata: b\n\n") << QStringList{message(QStringLiteral("\ufffd\nb"))};
}

void TestRulesSse::fieldParsing()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, messages);

    QCOMPARE(parseAll({body}), messages);
    // However the network cuts the body, the events are the same: here, one byte per chunk.
    QList<QByteArrayView> bytes;
    // One byte per chunk also splits CR LF pairs and multi-byte characters, so partial lines and
    // characters must be carried between feeds for the expectations to hold.
    for (qsizetype i = 0; i < body.size(); ++i)
        bytes.append(QByteArrayView(body).sliced(i, 1));
    QCOMPARE(parseAll(bytes), messages);
}

void TestRulesSse::messageJson_keyOrderAndEscapes()
{
    const SseMessage m{QStringLiteral("7"), QStringLiteral("tip"), QStringLiteral("\"q\" \\ \n\t\x01 \u20ac")};
    QCOMPARE(m.toJson(),
             QStringLiteral(R"({"id":"7","event":"tip","data":"\"q\" \\ \n\t\u0001 )") + QStringLiteral("\u20ac\"}"));
    // A default SseMessage has no id, which is written as null rather than left out.
    QCOMPARE(SseMessage{}.toJson().left(10), QStringLiteral(R"({"id":null)"));
    // And it is JSON the page can read back.
    const QJsonObject parsed = QJsonDocument::fromJson(m.toJson().toUtf8()).object();
    QCOMPARE(parsed.value(QStringLiteral("data")).toString(), m.data);
}

void TestRulesSse::utf8Decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("two-, three- and four-byte characters")
        << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << QStringLiteral("\u00e9\u20ac\U0001F600");
    // The literal is split so that A is not read as a further hex digit of the \x82 escape.
    QTest::newRow("truncated sequence is one U+FFFD") << QByteArray("\xe2\x82"
                                                                    "A")
                                                      << QStringLiteral("\ufffdA");
    QTest::newRow("truncated at the end") << QByteArray("A\xf0\x9f\x98") << QStringLiteral("A\ufffd");
    // Unlike a truncated sequence, each byte of an overlong form, an encoded surrogate or a value
    // past U+10FFFF gets its own U+FFFD.
    QTest::newRow("overlong form") << QByteArray("\xc0\x80") << QStringLiteral("\ufffd\ufffd");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\ufffd\ufffd\ufffd");
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\ufffd\ufffd\ufffd\ufffd");
    QTest::newRow("stray continuation bytes") << QByteArray("\x80\xbf") << QStringLiteral("\ufffd\ufffd");
    QTest::newRow("byte order mark is kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\ufeffx");
}

void TestRulesSse::utf8Decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Utf8::decodeLossy(bytes), text);
}

void TestRulesSse::parserBounds()
{
    const QByteArray piece(64 * 1024, 'x');
    QList<SseMessage> out;

    {
        // The line is 5 + 15 × 65536 + 65531 = 1,048,576 bytes; its data being maxLineBytes − 5
        // bytes shows this is exactly the bound.
        SseParser parser; // a line of exactly the bound, arriving in pieces, is still fine
        QCOMPARE(parser.feed("data:", out), SseParser::Status::Ok);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(parser.feed(i == 15 ? piece.chopped(5) : piece, out), SseParser::Status::Ok);
        QCOMPARE(parser.feed("\n\n", out), SseParser::Status::Ok);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().data.size(), SseParser::maxLineBytes - 5);
    }
    {
        // Sixteen 65536-byte pieces fill the line to exactly the bound, so the single x fed next
        // is the byte that overflows it.
        SseParser parser; // one byte more, unfinished
        for (int i = 0; i < 16; ++i)
            QCOMPARE(parser.feed(piece, out), SseParser::Status::Ok);
        QCOMPARE(parser.feed("x", out), SseParser::Status::LineTooLong);
        QCOMPARE(parser.feed("\n\n", out), SseParser::Status::LineTooLong); // stays failed
    }
    {
        SseParser parser; // one byte more, finished within a single chunk
        QCOMPARE(parser.feed(QByteArray(SseParser::maxLineBytes + 1, 'y') + "\n", out), SseParser::Status::LineTooLong);
    }
    {
        SseParser parser; // many short data lines of one event
        // Each line adds 1000 data bytes; the loop stops at the first non-Ok status or after 10000
        // lines, whichever comes first.
        const QByteArray line = "data: " + QByteArray(1000, 'd') + "\n";
        SseParser::Status status = SseParser::Status::Ok;
        int lines = 0;
        while (status == SseParser::Status::Ok && lines < 10000) {
            status = parser.feed(line, out);
            ++lines;
        }
        QCOMPARE(status, SseParser::Status::EventTooLarge);
        // lines × 1000 must exceed maxEventDataBytes − 10000: the refusal may come at most ten
        // lines' worth of data before the bound.
        QVERIFY(lines * 1000 > SseParser::maxEventDataBytes - 10000);
    }
}

QTEST_GUILESS_MAIN(TestRulesSse)
