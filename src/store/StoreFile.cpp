#include "store/StoreFile.h"

#include "store/JsonFile.h"

#include <QDebug>

StoreFile::StoreFile(const QString& filePath, int saveDelayMs, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_data(JsonFile::readObject(filePath))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (const auto error = save())
            qWarning().noquote() << "[store] could not save" << m_filePath << ":" << *error;
    });
}

StoreFile::~StoreFile()
{
    // A change made just before the process ends must not be lost to the save delay.
    if (m_dirty)
        save();
}

QJsonValue StoreFile::get(const QString& key) const
{
    return m_data.value(key);
}

void StoreFile::set(const QString& key, const QJsonValue& value)
{
    m_data.insert(key, value);
    changed();
}

bool StoreFile::has(const QString& key) const
{
    return m_data.contains(key);
}

bool StoreFile::remove(const QString& key)
{
    if (!m_data.contains(key))
        return false;
    m_data.remove(key);
    changed();
    return true;
}

void StoreFile::clear()
{
    if (m_data.isEmpty())
        return;
    m_data = {};
    changed();
}

void StoreFile::changed()
{
    m_dirty = true;
    // Restarting the timer coalesces a burst of changes into one write, 100 ms after the last of them.
    m_saveTimer.start();
}

std::optional<QString> StoreFile::save()
{
    m_saveTimer.stop();
    const auto error = JsonFile::writeObject(m_filePath, m_data, true);
    if (!error)
        m_dirty = false;
    Q_EMIT saved(!error);
    return error;
}

void StoreFile::reload()
{
    m_saveTimer.stop();
    m_dirty = false;
    m_data = JsonFile::readObject(m_filePath);
}
