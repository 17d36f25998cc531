#pragma once

#include "sse_relay/SseMessage.h"

#include <QByteArray>
#include <QList>

/// Cuts a server-sent-event body into events. Lines end at LF only (one CR before it is dropped; a lone CR is
/// part of the line); a blank line dispatches the pending event when it has data. Bytes are kept until their line
/// is complete, so a character split between two network chunks is decoded whole.
///
/// Memory is bounded: a line longer than maxLineBytes (finished or not) or an event whose data lines add up to
/// more than maxEventDataBytes stops the parser, and the stream it serves must end.
class SseParser
{
public:
    enum class Status
    {
        Ok,
        LineTooLong,
        EventTooLarge,
    };

    static constexpr qsizetype maxLineBytes = qsizetype(1) << 20;
    static constexpr qsizetype maxEventDataBytes = qsizetype(4) << 20;

    /// Appends every event completed by `chunk` to `dispatched`, in stream order. After a failure the parser
    /// takes no more input.
    Status feed(QByteArrayView chunk, QList<SseMessage>& dispatched);

    static QString describe(Status status);

private:
    void takeLine(QByteArrayView line, QList<SseMessage>& dispatched);
    void reset();

    QByteArray m_unfinished;
    Status m_status = Status::Ok;

    QString m_eventType = QStringLiteral("message");
    std::optional<QString> m_id;
    QString m_data;
    bool m_hasData = false;
    qsizetype m_dataBytes = 0;
};
