#pragma once

#include "bridge/CommandReply.h"
#include "bridge/EventSink.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <functional>

/// An EventSink that records every event (with its payload as JSON text) in the order of arrival, from any thread.
/// It also hands out responders that record the command's reply into the same sequence, so a test can check that
/// a reply came after the last event of its stream. Invalid names are refused as the real hub refuses them.
class RecordingEventSink : public EventSink
{
public:
    struct Entry
    {
        QString name;    ///< event name, or "reply" for a recorded reply
        QString payload; ///< compact JSON text; for a reply the value (ok) or the error text
        bool ok = true;  ///< replies only
        bool isReply = false;
        QString window;  ///< the one window an event was sent to; empty for a broadcast
    };

    std::optional<QString> emitEvent(const QString& name, const QJsonValue& payload) override;
    std::optional<QString> emitEventJson(const QString& name, const QString& payloadJson) override;
    std::optional<QString> emitEventTo(const QString& window, const QString& name, const QJsonValue& payload) override;
    std::optional<QString> emitEventJsonTo(const QString& window, const QString& name,
                                           const QString& payloadJson) override;

    /// A responder that records its reply under `tag` (name "reply:<tag>").
    Responder responder(const QString& tag);

    QList<Entry> entries() const;
    /// Entries whose name starts with `prefix` (replies included when they match).
    QList<Entry> entries(const QString& prefix) const;
    /// "name payload" lines of the matching entries, handy in QCOMPARE.
    QStringList lines(const QString& prefix = {}) const;
    int count(const QString& prefix = {}) const;
    bool hasReply(const QString& tag) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};
