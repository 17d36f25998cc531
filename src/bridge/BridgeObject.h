#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Dispatcher;
class EventHub;

/// The object each page sees over its QWebChannel as `bridge`. It knows its window's label, runs every call through
/// the dispatcher and answers each with exactly one reply(); host events arrive through event().
class BridgeObject : public QObject
{
    Q_OBJECT

public:
    BridgeObject(const QString& label, const Dispatcher& dispatcher, EventHub& hub, QObject* parent = nullptr);

    QString label() const { return m_label; }

    /// Whether the document on the other end may use the bridge (its window checks that it shows the app). Calls
    /// from any other document get no answer and it gets no events. Without a check every caller passes.
    void setCallerCheck(std::function<bool()> check) { m_callerCheck = std::move(check); }
    /// Sends one host event to this page only (when the caller check passes).
    void deliver(const QString& name, const QString& json);
    /// Sends several host events of one name to this page, in order, as one message (see events()).
    void deliverBatch(const QString& name, const QStringList& payloadsJson);

    // QObject::event(QEvent*) stays reachable next to the event() signal the page listens to.
    using QObject::event;

public Q_SLOTS:
    /// Runs `command` with the JSON object `argsJson` ("{}" for none) on behalf of this window.
    void invoke(const QString& callId, const QString& command, const QString& argsJson);

Q_SIGNALS:
    /// Exactly one per invoke(): `ok` true → `json` is the JSON value; false → `json` is a JSON string with the error.
    void reply(const QString& callId, bool ok, const QString& json);
    /// A host event; `json` is the payload as JSON text ("null" for a pure signal).
    void event(const QString& name, const QString& json);
    /// Several host events of one name in one message: `jsonArray` is a JSON array of their payloads, in order. The
    /// page hands each element to the name's listeners exactly as if it had come through event().
    void events(const QString& name, const QString& jsonArray);

private:
    void sendReply(const QString& callId, bool ok, const QString& json);

    QString m_label;
    const Dispatcher& m_dispatcher;
    EventHub& m_hub;
    std::function<bool()> m_callerCheck;
};
