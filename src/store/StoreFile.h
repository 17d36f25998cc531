#pragma once

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <optional>

/// One named JSON file of the key-value store: the object in memory is the truth, and every change is written back
/// (pretty-printed, atomically) once no further change has come for the save delay. Lives on the main thread.
class StoreFile : public QObject
{
    Q_OBJECT

public:
    StoreFile(const QString& filePath, int saveDelayMs, QObject* parent = nullptr);
    ~StoreFile() override;

    QString filePath() const { return m_filePath; }

    /// Undefined when the key is absent.
    QJsonValue get(const QString& key) const;
    void set(const QString& key, const QJsonValue& value);
    bool has(const QString& key) const;
    /// Answers whether the key existed.
    bool remove(const QString& key);
    QJsonObject contents() const { return m_data; }
    void clear();

    /// Writes now (cancelling a pending save). Answers the error text on failure.
    std::optional<QString> save();
    /// Discards unsaved changes and reads the file again.
    void reload();
    bool hasUnsavedChanges() const { return m_dirty; }

Q_SIGNALS:
    /// After every write to disk, successful or not (for tests and diagnostics).
    void saved(bool ok);

private:
    void changed();

    QString m_filePath;
    QJsonObject m_data;
    QTimer m_saveTimer;
    bool m_dirty = false;
};
