// The server-sent-event cutter on arbitrary bodies cut at arbitrary places: however the network splits a body, the
// same events come out; no field value but the joined data ever holds a line feed; every event's JSON form reads
// back to the same event.

#include "FuzzCheck.h"

#include "sse_relay/SseParser.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

struct Run
{
    QList<SseMessage> messages;
    SseParser::Status status = SseParser::Status::Ok;
};

Run feedInPieces(QByteArrayView body, qsizetype pieceSize)
{
    Run run;
    SseParser parser;
    for (qsizetype at = 0; at < body.size(); at += pieceSize) {
        run.status = parser.feed(body.sliced(at, qMin(pieceSize, body.size() - at)), run.messages);
        if (run.status != SseParser::Status::Ok)
            break;
    }
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses how the rest is cut into network chunks.
    const qsizetype pieceSize = data[0] % 32 + 1;
    const QByteArrayView body(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    const Run whole = feedInPieces(body, qMax<qsizetype>(1, body.size()));
    const Run pieces = feedInPieces(body, pieceSize);
    const Run bytes = feedInPieces(body, 1);
    FUZZ_CHECK(whole.status == pieces.status && whole.status == bytes.status);
    FUZZ_CHECK(whole.messages == pieces.messages);
    FUZZ_CHECK(whole.messages == bytes.messages);

    for (const SseMessage& m : whole.messages) {
        FUZZ_CHECK(!m.event.contains(QLatin1Char('\n')));
        FUZZ_CHECK(!m.id || !m.id->contains(QLatin1Char('\n')));
        FUZZ_CHECK(m.data.size() <= body.size());
        QJsonParseError error{};
        const QJsonObject back = QJsonDocument::fromJson(m.toJson().toUtf8(), &error).object();
        FUZZ_CHECK(error.error == QJsonParseError::NoError);
        FUZZ_CHECK(back.value(QStringLiteral("data")).toString() == m.data);
        FUZZ_CHECK(back.value(QStringLiteral("event")).toString() == m.event);
        FUZZ_CHECK(m.id ? back.value(QStringLiteral("id")).toString() == *m.id
                        : back.value(QStringLiteral("id")).isNull());
    }
    return 0;
}
