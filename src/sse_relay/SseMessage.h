#pragma once

#include <QString>

#include <optional>

/// One dispatched server-sent event, the payload of "sse:<streamId>:message".
struct SseMessage
{
    std::optional<QString> id; ///< the event's own id line, or none
    QString event;             ///< "message" unless an event line set it
    QString data;              ///< data lines joined with LF

    /// {"id":…,"event":…,"data":…} with the keys in exactly this order (a QJsonObject would sort them).
    QString toJson() const;

    /// `text` as a JSON string literal.
    static QString jsonString(const QString& text);

    friend bool operator==(const SseMessage&, const SseMessage&) = default;
};
