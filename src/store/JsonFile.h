#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

/// Whole-file JSON objects on disk. Writes go through QSaveFile, so a crash never leaves half a file and a reader
/// never sees one.
namespace JsonFile {

/// The object stored at `path`; a missing, unreadable or malformed file, or one that holds no object, reads as
/// an empty object.
QJsonObject readObject(const QString& path);

/// Writes `object` to `path` atomically, creating the directory (owner only) when needed; an existing directory's
/// permissions are left alone. The file is owner only. Answers the error text on failure.
std::optional<QString> writeObject(const QString& path, const QJsonObject& object, bool pretty = true);

/// Removes the temporary files that writes to "*.json" files in `directory` left behind when the program was
/// killed before they finished ("<name>.json.XXXXXX"). Only safe while nothing writes there, i.e. at start.
/// Answers how many were removed.
int removeInterruptedWrites(const QString& directory);

} // namespace JsonFile
