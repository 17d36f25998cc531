#include "notification/intents/SeenStore.h"

#include "notification/intents/NotificationFiles.h"
#include "rules/Clock.h"

#include <QDir>
#include <QJsonObject>
#include <QMutexLocker>

#include <cstdio>

namespace {

quint64 ageOf(quint64 now, quint64 then)
{
    return then > now ? 0 : now - then;
}

} // namespace

SeenStore::SeenStore(QString directory, Clock& clock)
    : m_directory(std::move(directory))
    , m_clock(clock)
{
}

QString SeenStore::filePath() const
{
    return m_directory.isEmpty() ? QString()
                                 : QDir(m_directory).filePath(QString::fromLatin1(NotificationFiles::seenFileName));
}

QList<SeenStore::Record> SeenStore::readRecords(const QString& path)
{
    return parseRecords(NotificationFiles::readFile(path));
}

QList<SeenStore::Record> SeenStore::parseRecords(const QByteArray& json)
{
    const std::optional<QJsonArray> array = NotificationFiles::parseArray(json);
    if (!array)
        return {};
    QList<Record> records;
    for (const QJsonValue& item : *array) {
        const QJsonObject object = item.toObject();
        const QJsonValue id = object.value(QLatin1String("notification_id"));
        const std::optional<quint64> at = NotificationFiles::unsignedInteger(object.value(QLatin1String("seen_at_ms")));
        // One bad record makes the whole file unreliable: it reads as empty and the next write replaces it.
        if (!item.isObject() || !id.isString() || !at)
            return {};
        records.append({id.toString(), *at});
    }
    return records;
}

QByteArray SeenStore::toJson(const QList<Record>& records)
{
    QByteArray json = "[";
    for (const Record& r : records) {
        if (json.size() > 1)
            json += ',';
        json += "{\"notification_id\":" + NotificationFiles::quoted(r.notificationId) +
                ",\"seen_at_ms\":" + QByteArray::number(r.seenAtMs) + '}';
    }
    return json + ']';
}

QStringList SeenStore::loadSeenIds(quint64 maxAgeMs) const
{
    if (m_directory.isEmpty())
        return {};
    const quint64 now = m_clock.nowMs();
    QMutexLocker locker(&NotificationFiles::lock());
    QStringList ids;
    for (const Record& r : readRecords(filePath())) {
        if (ageOf(now, r.seenAtMs) <= maxAgeMs)
            ids.append(r.notificationId);
    }
    return ids;
}

std::optional<QString> SeenStore::record(const QString& id)
{
    if (m_directory.isEmpty())
        return std::nullopt;
    const quint64 now = m_clock.nowMs();
    std::optional<QString> error;
    {
        QMutexLocker locker(&NotificationFiles::lock());
        QList<Record> kept;
        bool present = false;
        for (const Record& r : readRecords(filePath())) {
            if (ageOf(now, r.seenAtMs) > retentionMs)
                continue;
            present = present || r.notificationId == id;
            kept.append(r);
        }
        if (!present)
            kept.append({id, now});
        if (kept.size() > capacity)
            kept.remove(0, kept.size() - capacity);
        // Rewritten even when the id was there already: that is what prunes expired records.
        error = NotificationFiles::write(filePath(), toJson(kept));
    }
    if (error) {
        std::fprintf(stderr, "[notification] failed to persist seen id %s: %s\n", qPrintable(id), qPrintable(*error));
        std::fflush(stderr);
    }
    return error;
}
