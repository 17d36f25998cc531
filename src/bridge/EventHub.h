#pragma once

#include "bridge/EventSink.h"

#include <QObject>

/// Broadcasts host events to every window's bridge object. Lives on the main thread; emissions from other threads
/// are queued to it, so each thread's events keep their order, and a reply queued after them arrives after them.
class EventHub : public QObject, public EventSink
{
    Q_OBJECT

public:
    explicit EventHub(QObject* parent = nullptr);

    std::optional<QString> emitEvent(const QString& name, const QJsonValue& payload) override;
    std::optional<QString> emitEventJson(const QString& name, const QString& payloadJson) override;
    std::optional<QString> emitEventsJson(const QString& name, const QStringList& payloadsJson) override;

Q_SIGNALS:
    /// Emitted on the main thread for every accepted event; every BridgeObject forwards it to its page.
    void broadcast(const QString& name, const QString& payloadJson);
    /// Like broadcast, for several events of one name, in order (see emitEventsJson).
    void broadcastBatch(const QString& name, const QStringList& payloadsJson);
};
