#include "sse_relay/SseParser.h"

#include "rules/Utf8.h"

SseParser::Status SseParser::feed(QByteArrayView chunk, QList<SseMessage>& dispatched)
{
    if (m_status != Status::Ok)
        return m_status;

    // Lines complete in this chunk are cut straight from it; only the unfinished tail is copied and kept.
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = chunk.indexOf('\n', start);
        if (lf < 0)
            break;
        QByteArrayView piece = chunk.sliced(start, lf - start);
        if (!m_unfinished.isEmpty()) {
            if (m_unfinished.size() + piece.size() > maxLineBytes)
                return m_status = Status::LineTooLong;
            m_unfinished.append(piece);
            piece = m_unfinished;
        } else if (piece.size() > maxLineBytes) {
            return m_status = Status::LineTooLong;
        }
        takeLine(piece, dispatched);
        m_unfinished.clear();
        if (m_status != Status::Ok)
            return m_status;
        start = lf + 1;
    }
    const QByteArrayView tail = chunk.sliced(start);
    if (m_unfinished.size() + tail.size() > maxLineBytes)
        return m_status = Status::LineTooLong;
    m_unfinished.append(tail);
    return m_status;
}

QString SseParser::describe(Status status)
{
    switch (status) {
    case Status::LineTooLong:
        return QStringLiteral("SSE line longer than %1 bytes").arg(maxLineBytes);
    case Status::EventTooLarge:
        return QStringLiteral("SSE event data longer than %1 bytes").arg(maxEventDataBytes);
    case Status::Ok:
        break;
    }
    return {};
}

void SseParser::takeLine(QByteArrayView line, QList<SseMessage>& dispatched)
{
    if (line.endsWith('\r'))
        line.chop(1);

    if (line.isEmpty()) {
        if (m_hasData)
            dispatched.append({m_id, m_eventType, m_data});
        reset();
        return;
    }
    if (line.front() == ':')
        return; // a comment
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return; // a field without a value is ignored

    const QByteArrayView name = line.first(colon);
    const bool isData = name == "data";
    if (!isData && name != "event" && name != "id")
        return; // "retry" and unknown fields

    const QByteArrayView rawValue = line.sliced(colon + 1);
    if (isData && m_dataBytes + rawValue.size() > maxEventDataBytes) {
        m_status = Status::EventTooLarge;
        return;
    }
    // Every leading white-space character goes, not only one space; trailing white space stays.
    const QString decoded = Utf8::decodeLossy(rawValue);
    qsizetype skip = 0;
    while (skip < decoded.size() && decoded.at(skip).isSpace())
        ++skip;
    const QString value = decoded.sliced(skip);

    if (isData) {
        if (m_hasData)
            m_data += QLatin1Char('\n');
        m_data += value;
        m_hasData = true;
        m_dataBytes += rawValue.size() + 1;
    } else if (name == "event") {
        m_eventType = value;
    } else {
        m_id = value;
    }
}

void SseParser::reset()
{
    m_eventType = QStringLiteral("message");
    m_id.reset();
    m_data.clear();
    m_hasData = false;
    m_dataBytes = 0;
}
