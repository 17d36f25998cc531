#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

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

    /// Sends `name` with `payload` to the window labelled `window` and to no other: what one window asked for (its
    /// relayed streams, its sign-in callback) is none of the other's business. No window with that label is not an
    /// error; the event goes nowhere. Same threads, order and name rules as emitEvent, and events to one window
    /// keep their order with the broadcasts emitted by the same thread.
    virtual std::optional<QString> emitEventTo(const QString& window, const QString& name,
                                               const QJsonValue& payload) = 0;
    /// Like emitEventTo, for a payload already written as JSON text (see emitEventJson).
    virtual std::optional<QString> emitEventJsonTo(const QString& window, const QString& name,
                                                   const QString& payloadJson);
    /// Sends `name` to the window labelled `window` once per payload (JSON texts), in order, as if emitEventJsonTo
    /// were called for each. A sink may carry them to the page together (EventHub sends them as one message): a
    /// relayed stream hands over all the events of one network read this way. The default calls emitEventJsonTo
    /// for each.
    virtual std::optional<QString> emitEventsJsonTo(const QString& window, const QString& name,
                                                    const QStringList& payloadsJson);

    /// Event names admit only letters, digits and the characters - / : _ (and must not be empty).
    static bool isValidEventName(const QString& name);
    static QString invalidEventNameError(const QString& name);

    /// Names only the host emits: the sign-in callback, deep links, live-session navigation, the widget's
    /// re-target, relayed streams ("sse:…"), notifications ("notification:…"), window events ("window:…") and
    /// download progress ("updater:…", "download:…") and the global shortcut's presses ("shortcut:…"). A page that could emit them could sign the other window in
    /// as someone else, feed it forged stream data or fake an update's progress. "widget:ready" is not one: the
    /// widget page announces itself with it.
    static bool isHostOwnedEventName(const QString& name);
    static QString hostOwnedEventNameError(const QString& name);
};
