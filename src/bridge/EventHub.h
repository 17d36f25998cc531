#pragma once

#include "bridge/EventSink.h"

#include <QObject>

/// Hands host events to the windows' bridge objects: to every one, or to the one window an event is for. Lives on the
/// main thread; emissions from other threads are queued to it, so each thread's events keep their order, and a reply
/// queued after them arrives after them.
class EventHub : public QObject, public EventSink
{
    Q_OBJECT

public:
    explicit EventHub(QObject* parent = nullptr);

    std::optional<QString> emitEvent(const QString& name, const QJsonValue& payload) override;
    std::optional<QString> emitEventJson(const QString& name, const QString& payloadJson) override;
    std::optional<QString> emitEventTo(const QString& window, const QString& name, const QJsonValue& payload) override;
    std::optional<QString> emitEventJsonTo(const QString& window, const QString& name,
                                           const QString& payloadJson) override;
    std::optional<QString> emitEventsJsonTo(const QString& window, const QString& name,
                                            const QStringList& payloadsJson) override;

Q_SIGNALS:
    /// Emitted on the main thread for every accepted event; every BridgeObject forwards it to its page.
    void broadcast(const QString& name, const QString& payloadJson);
    /// Emitted on the main thread for every accepted event meant for one window; only the bridge object of the
    /// window labelled `window` forwards it.
    void targeted(const QString& window, const QString& name, const QString& payloadJson);
    /// Like targeted, for several events of one name, in order (see emitEventsJsonTo).
    void targetedBatch(const QString& window, const QString& name, const QStringList& payloadsJson);
};
