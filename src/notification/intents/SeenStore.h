#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Clock;

/// "seen_notifications.json": which notifications were already handled, so neither a reconnect nor a restart shows
/// one twice. A compact JSON array of {"notification_id", "seen_at_ms"}, oldest first, at most `capacity` records,
/// pruned to `retentionMs` at every write.
class SeenStore
{
public:
    struct Record
    {
        QString notificationId;
        quint64 seenAtMs = 0;
    };

    static constexpr int capacity = 200;
    static constexpr quint64 retentionMs = 86'400'000; // 24 hours

    /// `directory` is the application data directory; empty when it cannot be determined (nothing is written).
    SeenStore(QString directory, Clock& clock);

    /// The ids recorded at most `maxAgeMs` ago (a record from the future counts as age 0).
    QStringList loadSeenIds(quint64 maxAgeMs) const;

    /// Adds `id` (once) and rewrites the file without expired records. A failure is written to standard error as
    /// "[notification] failed to persist seen id <id>: <error>" and also answered.
    std::optional<QString> record(const QString& id);

    QString filePath() const;

    /// The records of a file's contents; an empty list when any record is invalid.
    static QList<Record> readRecords(const QString& path);
    /// The same for the file's bytes.
    static QList<Record> parseRecords(const QByteArray& json);
    static QByteArray toJson(const QList<Record>& records);

private:
    QString m_directory;
    Clock& m_clock;
};
