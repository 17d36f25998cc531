#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class StoreFile;

/// The key-value store facility: named JSON files in one directory (the app data dir), each a JSON object.
/// The page writes through it and the host reads through the same instance, so the host sees changes that are not
/// saved yet. Lives on the main thread.
class KeyValueStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultSaveDelayMs = 100;

    /// Removes the leftovers of saves a killed earlier run could not finish in `directory`: make one store per
    /// directory, at start.
    explicit KeyValueStore(const QString& directory, int saveDelayMs = defaultSaveDelayMs, QObject* parent = nullptr);

    QString directory() const { return m_directory; }

    /// Names in the directory that are the host's own files (the notification files, the web profile): no store
    /// opens them, so the page can neither read nor overwrite them. Compared without case, as Windows names are.
    void reserve(const QStringList& names);

    /// The store named `path`, loaded on first use. nullptr, with `error` set, when the name is not a plain file
    /// name (a directory part, "..", empty; a store never reaches outside the app data dir) or is reserved.
    StoreFile* file(const QString& path, QString* error = nullptr);

    /// Writes every store that has unsaved changes.
    void flush();

    /// Stores kept in memory at most, unless more have unsaved changes.
    static constexpr int kMaxOpenFiles = 32;
    int openFiles() const { return int(m_files.size()); }

    static bool isValidName(const QString& path);
    static QString invalidNameError(const QString& path);

private:
    void closeSavedFiles();

    QString m_directory;
    int m_saveDelayMs;
    QHash<QString, StoreFile*> m_files;
    QStringList m_reserved;
};
