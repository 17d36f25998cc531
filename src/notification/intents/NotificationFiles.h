#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QMutex>
#include <QString>

#include <optional>

/// The two small notification files ("seen_notifications.json", "pending_intents.json"): whole-file reads, atomic
/// whole-file writes, and one process-wide lock held across each read-modify-write, so a click on the main thread
/// and a drain or a seen record on another thread cannot lose each other's change.
namespace NotificationFiles {

inline constexpr const char* seenFileName = "seen_notifications.json";
inline constexpr const char* intentsFileName = "pending_intents.json";

/// Taken around every read-modify-write of either file.
QMutex& lock();

/// The file's bytes; empty when it is missing or unreadable (which parses as no array).
QByteArray readFile(const QString& path);

/// The top-level JSON array of `json`; nullopt when it is malformed or not an array.
std::optional<QJsonArray> parseArray(const QByteArray& json);

/// Replaces the file with `json` (written through QSaveFile), creating missing parent directories. Answers the
/// error's description on failure.
std::optional<QString> write(const QString& path, const QByteArray& json);

/// A JSON string literal for `text` (quotes and escapes included).
QByteArray quoted(const QString& text);

/// A JSON unsigned integer: a number without fraction, from 0 to 2^53.
std::optional<quint64> unsignedInteger(const QJsonValue& value);

} // namespace NotificationFiles
