#include "bridge/EventHub.h"

#include "bridge/Json.h"

#include <QMetaObject>
#include <QStringList>
#include <QThread>

#include <algorithm>

bool EventSink::isValidEventName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '/' || u == ':' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

QString EventSink::invalidEventNameError(const QString& name)
{
    Q_UNUSED(name)
    return QStringLiteral("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
}

bool EventSink::isHostOwnedEventName(const QString& name)
{
    static const QStringList exact = {
        QStringLiteral("oauth://url"),
        QStringLiteral("deep-link://new-url"),
        QStringLiteral("navigate-to-live"),
        QStringLiteral("widget:navigate"),
    };
    static const QStringList prefixes = {
        QStringLiteral("sse:"),
        QStringLiteral("notification:"),
        QStringLiteral("window:"),
        QStringLiteral("updater:"),
        QStringLiteral("download:"),
        QStringLiteral("shortcut:"),
    };
    if (exact.contains(name))
        return true;
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&name](const QString& prefix) { return name.startsWith(prefix); });
}

QString EventSink::hostOwnedEventNameError(const QString& name)
{
    return QStringLiteral("Event %1 is emitted by the host only").arg(name);
}

std::optional<QString> EventSink::emitEventJson(const QString& name, const QString& payloadJson)
{
    const std::optional<QJsonValue> payload = Json::parse(payloadJson);
    return emitEvent(name, payload.value_or(QJsonValue::Null));
}

std::optional<QString> EventSink::emitEventJsonTo(const QString& window, const QString& name,
                                                  const QString& payloadJson)
{
    const std::optional<QJsonValue> payload = Json::parse(payloadJson);
    return emitEventTo(window, name, payload.value_or(QJsonValue::Null));
}

std::optional<QString> EventSink::emitEventsJsonTo(const QString& window, const QString& name,
                                                   const QStringList& payloadsJson)
{
    for (const QString& payload : payloadsJson) {
        if (std::optional<QString> error = emitEventJsonTo(window, name, payload))
            return error;
    }
    return std::nullopt;
}

EventHub::EventHub(QObject* parent)
    : QObject(parent)
{
}

std::optional<QString> EventHub::emitEvent(const QString& name, const QJsonValue& payload)
{
    return emitEventJson(name, Json::toText(payload));
}

std::optional<QString> EventHub::emitEventJson(const QString& name, const QString& json)
{
    if (!isValidEventName(name))
        return invalidEventNameError(name);
    if (QThread::currentThread() == thread()) {
        Q_EMIT broadcast(name, json);
    } else {
        QMetaObject::invokeMethod(
            this, [this, name, json] { Q_EMIT broadcast(name, json); }, Qt::QueuedConnection);
    }
    return std::nullopt;
}

std::optional<QString> EventHub::emitEventTo(const QString& window, const QString& name, const QJsonValue& payload)
{
    return emitEventJsonTo(window, name, Json::toText(payload));
}

std::optional<QString> EventHub::emitEventJsonTo(const QString& window, const QString& name, const QString& json)
{
    if (!isValidEventName(name))
        return invalidEventNameError(name);
    // The same queue as the broadcasts, so one thread's events reach each page in the order it emitted them.
    if (QThread::currentThread() == thread()) {
        Q_EMIT targeted(window, name, json);
    } else {
        QMetaObject::invokeMethod(
            this, [this, window, name, json] { Q_EMIT targeted(window, name, json); }, Qt::QueuedConnection);
    }
    return std::nullopt;
}

std::optional<QString> EventHub::emitEventsJsonTo(const QString& window, const QString& name,
                                                  const QStringList& payloadsJson)
{
    if (!isValidEventName(name))
        return invalidEventNameError(name);
    if (payloadsJson.isEmpty())
        return std::nullopt;
    if (payloadsJson.size() == 1)
        return emitEventJsonTo(window, name, payloadsJson.front());
    // One hop to the main thread and one web-channel message for the lot: per event, those two cost more than
    // the event itself when a stream delivers thousands a second. The queue is the one single events take, so
    // the order among a thread's events holds.
    if (QThread::currentThread() == thread()) {
        Q_EMIT targetedBatch(window, name, payloadsJson);
    } else {
        QMetaObject::invokeMethod(
            this, [this, window, name, payloadsJson] { Q_EMIT targetedBatch(window, name, payloadsJson); },
            Qt::QueuedConnection);
    }
    return std::nullopt;
}
