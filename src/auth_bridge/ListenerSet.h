#pragma once

#include "auth_bridge/LoopbackSocket.h"

#include <QMutex>
#include <QSet>

/// The sockets of the sign-in listeners that are still open, so that shutting the bridge down can wake the pool
/// threads blocked in accept or receive. Listeners share nothing else.
class ListenerSet
{
public:
    /// False once shutDown() ran: the caller must close `handle` itself and stop.
    bool add(LoopbackSocket::Handle handle);
    /// Forgets `handle` and closes it, under the lock, so shutDown() never touches a reused descriptor.
    void close(LoopbackSocket::Handle handle);
    /// Wakes every blocked listener; later add() calls fail.
    void shutDown();
    bool isShutDown() const;

private:
    mutable QMutex m_mutex;
    QSet<LoopbackSocket::Handle> m_handles;
    bool m_shutDown = false;
};
