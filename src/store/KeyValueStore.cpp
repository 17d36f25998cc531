#include "store/KeyValueStore.h"

#include "store/StoreFile.h"

#include <QDir>

KeyValueStore::KeyValueStore(const QString& directory, int saveDelayMs, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_saveDelayMs(saveDelayMs)
{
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

StoreFile* KeyValueStore::file(const QString& path, QString* error)
{
    if (!isValidName(path)) {
        if (error)
            *error = invalidNameError(path);
        return nullptr;
    }
    if (StoreFile* existing = m_files.value(path))
        return existing;
    auto* created = new StoreFile(QDir(m_directory).filePath(path), m_saveDelayMs, this);
    m_files.insert(path, created);
    return created;
}

void KeyValueStore::flush()
{
    for (StoreFile* f : std::as_const(m_files)) {
        if (f->hasUnsavedChanges())
            f->save();
    }
}
