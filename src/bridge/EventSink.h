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

    /// Event names admit only letters, digits and the characters - / : _ (and must not be empty).
    static bool isValidEventName(const QString& name);
    static QString invalidEventNameError(const QString& name);
};
