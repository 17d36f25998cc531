#include "notification/intents/IntentQueue.h"

#include "notification/intents/NotificationFiles.h"
#include "rules/Clock.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMutexLocker>

IntentQueue::IntentQueue(QString directory, Clock& clock)
    : m_directory(std::move(directory))
    , m_clock(clock)
{
}

QString IntentQueue::filePath() const
{
    return m_directory.isEmpty() ? QString()
                                 : QDir(m_directory).filePath(QString::fromLatin1(NotificationFiles::intentsFileName));
}

QList<NotificationIntent> IntentQueue::readIntents(const QString& path)
{
    return parseIntents(NotificationFiles::readFile(path));
}

QList<NotificationIntent> IntentQueue::parseIntents(const QByteArray& json)
{
    const std::optional<QJsonArray> array = NotificationFiles::parseArray(json);
    if (!array)
        return {};
    QList<NotificationIntent> intents;
    for (const QJsonValue& item : *array) {
        const QJsonObject object = item.toObject();
        const QJsonValue id = object.value(QLatin1String("notificationId"));
        const QJsonValue action = object.value(QLatin1String("action"));
        const QJsonValue meeting = object.value(QLatin1String("calendarEventId"));
        const std::optional<quint64> at =
            NotificationFiles::unsignedInteger(object.value(QLatin1String("clickedAtMs")));
        const bool knownAction = action == QLatin1String("open-widget") || action == QLatin1String("open-analysis");
        if (!item.isObject() || !id.isString() || !knownAction || !meeting.isString() || !at)
            return {};
        intents.append({id.toString(),
                        action == QLatin1String("open-analysis") ? NotificationIntent::Action::OpenAnalysis
                                                                 : NotificationIntent::Action::OpenWidget,
                        meeting.toString(), *at});
    }
    return intents;
}

QByteArray IntentQueue::toJson(const QList<NotificationIntent>& intents)
{
    // Written by hand: the key order is part of the format, and QJsonObject would sort the keys.
    QByteArray json = "[";
    for (const NotificationIntent& i : intents) {
        if (json.size() > 1)
            json += ',';
        json += "{\"notificationId\":" + NotificationFiles::quoted(i.notificationId) +
                ",\"action\":" + NotificationFiles::quoted(NotificationIntent::actionName(i.action)) +
                ",\"calendarEventId\":" + NotificationFiles::quoted(i.calendarEventId) +
                ",\"clickedAtMs\":" + QByteArray::number(i.clickedAtMs) + '}';
    }
    return json + ']';
}

std::optional<QString> IntentQueue::enqueue(const NotificationIntent& intent)
{
    if (m_directory.isEmpty())
        return QStringLiteral("no application data directory");
    QMutexLocker locker(&NotificationFiles::lock());
    QList<NotificationIntent> intents = readIntents(filePath());
    for (const NotificationIntent& queued : std::as_const(intents)) {
        if (queued.notificationId == intent.notificationId)
            return std::nullopt; // one intent per notification; a second click changes nothing here
    }
    intents.append(intent);
    if (intents.size() > capacity)
        intents.remove(0, intents.size() - capacity);
    return NotificationFiles::write(filePath(), toJson(intents));
}

QList<NotificationIntent> IntentQueue::drain()
{
    if (m_directory.isEmpty())
        return {};
    const quint64 now = m_clock.nowMs();
    QMutexLocker locker(&NotificationFiles::lock());
    QList<NotificationIntent> kept;
    for (const NotificationIntent& i : readIntents(filePath())) {
        const quint64 age = i.clickedAtMs > now ? 0 : now - i.clickedAtMs;
        if (age <= maxAgeMs)
            kept.append(i);
    }
    // An empty queue is no file. A missing file is fine, and a failed delete only means the next drain sees
    // the same intents again, which the page tolerates better than losing them.
    QFile::remove(filePath());
    return kept;
}
