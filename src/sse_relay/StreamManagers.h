#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QNetworkAccessManager;
class QObject;
class QUrl;

/// The network access managers the relay's streams use. A QNetworkAccessManager opens at most six HTTP/1.1
/// connections per host (Qt 6.4 has no setting for it), and a stream holds its connection for as long as it
/// runs: a seventh stream to the same server would wait, silently, until another ended. So each manager takes at
/// most six running streams per origin and a new one is made when all are full. Over HTTP/2 the streams of one
/// manager share a connection anyway. Lives on the network thread and is used only there.
class StreamManagers
{
public:
    /// Managers are created as children of `parent` (the network thread's context).
    explicit StreamManagers(QObject* parent);

    /// A manager with room for one more stream to `url`'s origin; counts that stream until release().
    QNetworkAccessManager* acquire(const QUrl& url);
    /// Managers other than the first go once they run no stream.
    void release(QNetworkAccessManager* manager, const QUrl& url);

    /// Managers that exist now: those with running streams, and the first one.
    int managerCount() const;

    static constexpr int streamsPerOrigin = 6;

private:
    struct Slot
    {
        QNetworkAccessManager* manager = nullptr;
        QHash<QString, int> running; ///< origin → running streams
    };
    static QString origin(const QUrl& url);

    QObject* m_parent;
    QList<Slot> m_slots;
};
