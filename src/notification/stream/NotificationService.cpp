#include "notification/stream/NotificationService.h"

#include "bridge/EventSink.h"
#include "net/NetworkThread.h"
#include "notification/intents/NotificationLog.h"
#include "notification/intents/SeenStore.h"
#include "notification/stream/NotificationTask.h"
#include "rules/Clock.h"

#include <QJsonObject>
#include <QMutexLocker>

NotificationService::NotificationService(Services services)
    : m_services(std::move(services))
{
}

QString NotificationService::streamUrl(const QString& baseUrl)
{
    QString base = baseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QLatin1String("/notifications/stream");
}

void NotificationService::start(const QString& baseUrl, const QString& token)
{
    const quint64 generation = m_generation.fetch_add(1) + 1;
    m_running.exchange(true);
    {
        // Held for the load and the inserts only; the task takes the lock for one insert at a time.
        QMutexLocker locker(&m_seenMutex);
        for (const QString& id : m_services.seenStore.loadSeenIds(seenMaxAgeMs))
            rememberLocked(id);
    }
    m_services.network.run([this, baseUrl, token, generation] {
        recheckCurrent();
        auto* task = new NotificationTask(*this, baseUrl, token, generation, m_services.network.context());
        m_current = task;
        task->start();
    });
}

void NotificationService::stop()
{
    m_generation.fetch_add(1);
    m_running.exchange(false);
    m_services.network.run([this] { recheckCurrent(); });
}

void NotificationService::recheckCurrent()
{
    if (m_current)
        m_current->recheck();
}

bool NotificationService::stillWanted(quint64 generation) const
{
    return m_running.load() && m_generation.load() == generation;
}

bool NotificationService::markSeen(const QString& id)
{
    QMutexLocker locker(&m_seenMutex);
    if (m_seen.contains(id))
        return false;
    rememberLocked(id);
    return true;
}

void NotificationService::rememberLocked(const QString& id)
{
    if (m_seen.contains(id))
        return;
    m_seen.insert(id);
    m_seenOrder.append(id);
    while (m_seenOrder.size() > seenCapacity)
        m_seen.remove(m_seenOrder.takeFirst());
}

int NotificationService::seenInMemory()
{
    QMutexLocker locker(&m_seenMutex);
    return int(m_seen.size());
}

void NotificationService::handle(const NotificationEvent& event)
{
    if (!markSeen(event.notificationId))
        return; // handled before: by this task, an earlier one, or an earlier run of the program
    if (!event.isKnownType()) {
        notificationLog(QStringLiteral("unknown type '%1' — ignoring").arg(event.type));
        return;
    }
    m_services.seenStore.record(event.notificationId); // a failure is logged there and shows the toast anyway
    if (event.type == QLatin1String(NotificationEvent::meetingStarting)) {
        m_services.events.emitEvent(QStringLiteral("notification:meeting-starting"),
                                    QJsonObject{{QStringLiteral("calendarEventId"), event.calendarEventId}});
    }
    if (m_services.show)
        m_services.show(event);
}
