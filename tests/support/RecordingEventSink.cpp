/*
 * Records events and command replies in one mutex-guarded list, in the order they arrive. All four
 * emit overloads funnel into emitEventJsonTo, which checks the name before taking the lock and
 * stores the target window, empty for the broadcast forms. Responders append reply entries named
 * "reply:" plus their tag, so prefix queries and counts treat events and replies alike.
 */
#include "RecordingEventSink.h"

#include "bridge/Json.h"

std::optional<QString> RecordingEventSink::emitEvent(const QString& name, const QJsonValue& payload)
{
    return emitEventJson(name, Json::toText(payload));
}

std::optional<QString> RecordingEventSink::emitEventJson(const QString& name, const QString& payloadJson)
{
    return emitEventJsonTo(QString(), name, payloadJson);
}

std::optional<QString> RecordingEventSink::emitEventTo(const QString& window, const QString& name,
                                                       const QJsonValue& payload)
{
    return emitEventJsonTo(window, name, Json::toText(payload));
}

std::optional<QString> RecordingEventSink::emitEventJsonTo(const QString& window, const QString& name,
                                                           const QString& payloadJson)
{
    // A refused name is not recorded; the error text goes back to the caller.
    if (!isValidEventName(name))
        return invalidEventNameError(name);
    QMutexLocker lock(&m_mutex);
    m_entries.append({name, payloadJson, true, false, window});
    return std::nullopt;
}

Responder RecordingEventSink::responder(const QString& tag)
{
    // Captures this, so the sink must outlive every responder it hands out.
    return [this, tag](const CommandReply& reply) {
        QMutexLocker lock(&m_mutex);
        // A failed reply stores its error text as the payload with ok false; the window stays
        // empty.
        m_entries.append(
            {QStringLiteral("reply:") + tag, reply.ok ? Json::toText(reply.value) : reply.error, reply.ok, true});
    };
}

QList<RecordingEventSink::Entry> RecordingEventSink::entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

QList<RecordingEventSink::Entry> RecordingEventSink::entries(const QString& prefix) const
{
    QMutexLocker lock(&m_mutex);
    QList<Entry> matching;
    for (const Entry& e : m_entries) {
        if (e.name.startsWith(prefix))
            matching.append(e);
    }
    return matching;
}

QStringList RecordingEventSink::lines(const QString& prefix) const
{
    QStringList out;
    // entries(prefix) copies under the lock, so the formatting runs unlocked.
    for (const Entry& e : entries(prefix))
        out.append(e.name + QLatin1Char(' ') + e.payload);
    return out;
}

int RecordingEventSink::count(const QString& prefix) const
{
    return int(entries(prefix).size());
}

bool RecordingEventSink::hasReply(const QString& tag) const
{
    // This is a prefix match, so tag "a" also matches a reply tagged "ab".
    return count(QStringLiteral("reply:") + tag) > 0;
}

void RecordingEventSink::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}
