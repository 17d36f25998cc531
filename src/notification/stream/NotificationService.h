#pragma once

#include "notification/stream/NotificationEvent.h"

#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

class Clock;
class EventSink;
class NetworkThread;
class NotificationTask;
class SeenStore;

/// The notification stream service: one background task at a time holds the service's "/notifications/stream"
/// open, reconnecting with back-off, and hands every new notification on. Starting again (a new token) replaces
/// the task; stopping ends it. Which task is current is told by a generation counter and a running flag that each
/// task checks at every step, so a replaced task ends without emitting anything more.
class NotificationService
{
public:
    struct Services
    {
        EventSink& events;
        NetworkThread& network;
        SeenStore& seenStore;
        Clock& clock;
        /// Shows the toast of a notification of a known type; called on the network thread.
        std::function<void(const NotificationEvent&)> show;
    };

    static constexpr quint64 seenMaxAgeMs = 86'400'000; // notifications handled in the last 24 hours stay quiet
    /// Ids remembered in memory, the most recent kept: a stream that sends ever new ids (of unknown types, which
    /// the file does not keep) cannot grow the set without end.
    static constexpr int seenCapacity = 1000;

    explicit NotificationService(Services services);

    /// "start_notification_stream": a new generation, the seen set seeded from the store, a new task.
    void start(const QString& baseUrl, const QString& token);
    /// "stop_notification_stream": a new generation with the running flag down; the current task ends.
    void stop();

    /// Whether the task of `generation` should go on.
    bool stillWanted(quint64 generation) const;
    quint64 generation() const { return m_generation.load(); }

    /// Takes one event from the stream: drops it when its id was handled before or its type is unknown; else
    /// records it as seen, emits "notification:meeting-starting" for a meeting, and shows it.
    void handle(const NotificationEvent& event);

    /// How many handled ids are remembered in memory now.
    int seenInMemory();

    /// The base URL without trailing "/", followed by "/notifications/stream".
    static QString streamUrl(const QString& baseUrl);

    const Services& services() const { return m_services; }

private:
    /// True when `id` was not in the seen set (it is now).
    bool markSeen(const QString& id);
    void rememberLocked(const QString& id); // with m_seenMutex held
    /// On the network thread: the current task looks at the counter now rather than at its next step, so a
    /// superseded connection is given back at once.
    void recheckCurrent();

    Services m_services;
    std::atomic<quint64> m_generation{0};
    std::atomic<bool> m_running{false};
    QMutex m_seenMutex;
    QSet<QString> m_seen;
    QList<QString> m_seenOrder; // the ids of m_seen, oldest first
    QPointer<NotificationTask> m_current; // network thread only
};
