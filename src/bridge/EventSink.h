#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

/// Where host events go. The page-facing implementation is EventHub; tests use a recording sink.
class EventSink
{
public:
    virtual ~EventSink() = default;

    /// Broadcasts `name` with `payload` to every window. Safe to call from any thread; events emitted by one thread
    /// reach the pages in the order they were emitted. Answers an error text when the event cannot be emitted
    /// (an invalid name), nullopt otherwise.
    virtual std::optional<QString> emitEvent(const QString& name, const QJsonValue& payload) = 0;

    /// Like emitEvent, for a payload already written as JSON text. For payloads whose key order is part of the
    /// contract (a QJsonObject sorts its keys). The default parses the text and calls emitEvent, which loses the
    /// order; EventHub forwards the text unchanged.
    virtual std::optional<QString> emitEventJson(const QString& name, const QString& payloadJson);

    /// Event names admit only letters, digits and the characters - / : _ (and must not be empty).
    static bool isValidEventName(const QString& name);
    static QString invalidEventNameError(const QString& name);
};
