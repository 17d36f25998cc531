#pragma once

#include "notification/intents/NotificationIntent.h"

#include <QList>
#include <QString>

#include <optional>

class Clock;

/// "pending_intents.json": the clicks the page has not collected yet, so a click acts even when the page was not
/// listening. A compact JSON array of {"notificationId", "action", "calendarEventId", "clickedAtMs"} (in that key
/// order), oldest first, at most `capacity`; absent when empty. The page drains it; a drain hands out intents at
/// most `maxAgeMs` old.
class IntentQueue
{
public:
    static constexpr int capacity = 25;
    static constexpr quint64 maxAgeMs = 900'000; // 15 minutes

    /// `directory` is the application data directory; empty when it cannot be determined.
    IntentQueue(QString directory, Clock& clock);

    bool hasDirectory() const { return !m_directory.isEmpty(); }

    /// Appends the intent unless one with its notification id is queued already, dropping the oldest beyond
    /// `capacity`. Answers the error's description when the file cannot be written.
    std::optional<QString> enqueue(const NotificationIntent& intent);

    /// The queued intents at most `maxAgeMs` old, oldest click first; the file is deleted either way.
    QList<NotificationIntent> drain();

    QString filePath() const;

    /// The intents of a file's contents; an empty list when any record is invalid.
    static QList<NotificationIntent> readIntents(const QString& path);
    /// The same for the file's bytes.
    static QList<NotificationIntent> parseIntents(const QByteArray& json);
    static QByteArray toJson(const QList<NotificationIntent>& intents);

private:
    QString m_directory;
    Clock& m_clock;
};
