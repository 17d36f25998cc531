#include "store/KeyValueStore.h"

#include "store/JsonFile.h"
#include "store/StoreFile.h"

#include <QDir>

KeyValueStore::KeyValueStore(const QString& directory, int saveDelayMs, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_saveDelayMs(saveDelayMs)
{
    // The store is made once, at start, before any of its files is written: what a killed earlier run left half
    // saved can go now.
    JsonFile::removeInterruptedWrites(m_directory);
}

bool KeyValueStore::isValidName(const QString& path)
{
    if (path.isEmpty() || path == QLatin1String(".") || path == QLatin1String(".."))
        return false;
    if (path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) || path.contains(QChar(0)))
        return false;
    return true;
}

QString KeyValueStore::invalidNameError(const QString& path)
{
    return QStringLiteral("invalid store path `%1`: a store is a file name in the app data directory").arg(path);
}

void KeyValueStore::reserve(const QStringList& names)
{
    m_reserved.append(names);
}

StoreFile* KeyValueStore::file(const QString& path, QString* error)
{
    if (!isValidName(path)) {
        if (error)
            *error = invalidNameError(path);
        return nullptr;
    }
    if (m_reserved.contains(path, Qt::CaseInsensitive)) {
        if (error)
            *error = QStringLiteral("invalid store path `%1`: the file belongs to the host").arg(path);
        return nullptr;
    }
    if (StoreFile* existing = m_files.value(path))
        return existing;
    closeSavedFiles();
    auto* created = new StoreFile(QDir(m_directory).filePath(path), m_saveDelayMs, this);
    m_files.insert(path, created);
    return created;
}

void KeyValueStore::closeSavedFiles()
{
    // The page names its stores, so it could open any number of them: past the limit, those with nothing left to
    // save are let go (their contents are on disk and read again on the next use).
    if (m_files.size() < kMaxOpenFiles)
        return;
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it.value()->hasUnsavedChanges()) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_files.erase(it);
    }
}

void KeyValueStore::flush()
{
    for (StoreFile* f : std::as_const(m_files)) {
        if (f->hasUnsavedChanges())
            f->save();
    }
}
