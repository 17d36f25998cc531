#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class SseStream;

/// What a stream's registry entry and its relay share. The flags are written by the command handlers (any thread)
/// and read by the relay on the network thread.
struct StreamControl
{
    /// Asks the relay to stop: it ends with "close" if it had opened, silently if it had not.
    std::atomic<bool> cancelled{false};
    /// Set together with `cancelled` when a later sse_connect reused the stream id: the relay ends without any
    /// further event, so listeners of that name only hear the later relay.
    std::atomic<bool> superseded{false};
    /// The relay itself, once it exists. Touched on the network thread only.
    QPointer<SseStream> relay;
    /// The label of the window that opened the stream; set before the entry is registered, never changed.
    QString window;
};

/// Stream id → the running relay's control. One mutex, held only for a lookup and an insert or removal, never
/// across a network wait.
class StreamRegistry
{
public:
    /// Registers `control` under `streamId` and answers the entry it replaced, if any.
    std::shared_ptr<StreamControl> replace(const QString& streamId, std::shared_ptr<StreamControl> control);
    /// Removes and answers the entry under `streamId`, if any.
    std::shared_ptr<StreamControl> take(const QString& streamId);
    /// Removes the entry under `streamId` only if it is still `control`: a relay ending late must not remove the
    /// entry of a later relay that reused its id.
    void removeIfCurrent(const QString& streamId, const StreamControl* control);
    /// Removes and answers every entry opened by the window `window`.
    QList<std::shared_ptr<StreamControl>> takeWindow(const QString& window);

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<StreamControl>> m_entries;
};
