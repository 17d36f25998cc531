#pragma once

#include "platform/LoopbackSocket.h"

#include <QList>
#include <QMutex>
#include <QSet>

/// The sockets of the sign-in listeners that are still open, so that shutting the bridge down can wake the pool
/// threads blocked in accept or receive, and the listeners still waiting for their browser, oldest first, so a new
/// sign-in never queues behind old ones that will not be called back. Listeners share nothing else.
class ListenerSet
{
public:
    /// False once shutDown() ran: the caller must close `handle` itself and stop.
    bool add(LoopbackSocket::Handle handle);
    /// add() for a listening socket that waits for its browser.
    bool addWaiting(LoopbackSocket::Handle listener);
    /// Forgets `handle` and closes it, under the lock, so shutDown() never touches a reused descriptor.
    void close(LoopbackSocket::Handle handle);
    /// Wakes every blocked listener; later add() calls fail.
    void shutDown();
    bool isShutDown() const;

    /// While more than `keep` listeners wait, tells the oldest to give up (it ends within a moment and frees its
    /// thread). Answers how many were told.
    int reclaimOldestBeyond(int keep);
    /// Whether `listener` was told to give up, or the bridge is shutting down.
    bool shouldStop(LoopbackSocket::Handle listener) const;

private:
    mutable QMutex m_mutex;
    QSet<LoopbackSocket::Handle> m_handles;
    QList<LoopbackSocket::Handle> m_waiting; ///< oldest first
    QSet<LoopbackSocket::Handle> m_reclaimed;
    bool m_shutDown = false;
};
