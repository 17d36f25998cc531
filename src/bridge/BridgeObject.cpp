#include "bridge/BridgeObject.h"

#include "bridge/ArgReader.h"
#include "bridge/Dispatcher.h"
#include "bridge/EventHub.h"
#include "bridge/Json.h"

#include <QDebug>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

BridgeObject::BridgeObject(const QString& label, const Dispatcher& dispatcher, EventHub& hub, QObject* parent)
    : QObject(parent)
    , m_label(label)
    , m_dispatcher(dispatcher)
    , m_hub(hub)
{
    connect(&hub, &EventHub::broadcast, this, &BridgeObject::deliver);
    connect(&hub, &EventHub::targeted, this, [this](const QString& window, const QString& name, const QString& json) {
        if (window == m_label)
            deliver(name, json);
    });
    connect(&hub, &EventHub::targetedBatch, this,
            [this](const QString& window, const QString& name, const QStringList& payloadsJson) {
                if (window == m_label)
                    deliverBatch(name, payloadsJson);
            });
}

void BridgeObject::deliver(const QString& name, const QString& json)
{
    if (!m_callerCheck || m_callerCheck())
        Q_EMIT event(name, json);
}

void BridgeObject::deliverBatch(const QString& name, const QStringList& payloadsJson)
{
    if (m_callerCheck && !m_callerCheck())
        return;
    // The payloads are JSON texts already: joined, they are the array, with no second pass through a JSON writer.
    qsizetype size = 2 + payloadsJson.size();
    for (const QString& payload : payloadsJson)
        size += payload.size();
    QString array;
    array.reserve(size);
    array += QLatin1Char('[');
    for (qsizetype i = 0; i < payloadsJson.size(); ++i) {
        if (i > 0)
            array += QLatin1Char(',');
        array += payloadsJson[i];
    }
    array += QLatin1Char(']');
    Q_EMIT events(name, array);
}

void BridgeObject::sendReply(const QString& callId, bool ok, const QString& json)
{
    // Checked like a call: an answer that arrives after the page went to another site's document (a slow command,
    // a navigation in between) is not that document's to read.
    if (m_callerCheck && !m_callerCheck())
        return;
    Q_EMIT reply(callId, ok, json);
}

void BridgeObject::invoke(const QString& callId, const QString& command, const QString& argsJson)
{
    if (m_callerCheck && !m_callerCheck()) {
        // Another site's document reached the channel: it learns nothing, not even that the command exists.
        qWarning().noquote() << "[bridge]" << command << "from a document outside the app refused";
        return;
    }
    CommandCall call{command, m_label, {}};

    // One reply per call, whichever thread answers. Replies from other threads are queued through the event hub,
    // the same queue the hub's own cross-thread events take, so a reply never overtakes an event that the same
    // thread emitted before it. The bridge object may be gone by then (its window closed): the reply is dropped.
    QPointer<BridgeObject> self(this);
    EventHub* hub = &m_hub;
    auto answered = std::make_shared<std::atomic_bool>(false);
    Responder respond = [self, hub, callId, answered](const CommandReply& r) {
        if (answered->exchange(true))
            return;
        const QString json = r.ok ? Json::toText(r.value) : Json::toText(QJsonValue(r.error));
        const bool ok = r.ok;
        if (QThread::currentThread() == hub->thread()) {
            if (self)
                self->sendReply(callId, ok, json);
            return;
        }
        QMetaObject::invokeMethod(
            hub,
            [self, callId, ok, json] {
                if (self)
                    self->sendReply(callId, ok, json);
            },
            Qt::QueuedConnection);
    };

    const auto parsed = Json::parse(argsJson.isEmpty() ? QStringLiteral("{}") : argsJson);
    if (!parsed || !(parsed->isObject() || parsed->isNull())) {
        respond(CommandReply::failure(
            ArgReader::invalidArgs(command, QStringLiteral("args"), QStringLiteral("expected a JSON object"))));
        return;
    }
    call.args = parsed->toObject();
    m_dispatcher.dispatch(call, respond);
}
