#include "auth_bridge/ListenerSet.h"

bool ListenerSet::add(LoopbackSocket::Handle handle)
{
    QMutexLocker lock(&m_mutex);
    if (m_shutDown)
        return false;
    m_handles.insert(handle);
    return true;
}

void ListenerSet::close(LoopbackSocket::Handle handle)
{
    QMutexLocker lock(&m_mutex);
    m_handles.remove(handle);
    LoopbackSocket::close(handle);
}

void ListenerSet::shutDown()
{
    QMutexLocker lock(&m_mutex);
    m_shutDown = true;
    for (const LoopbackSocket::Handle handle : std::as_const(m_handles))
        LoopbackSocket::interrupt(handle);
}

bool ListenerSet::isShutDown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shutDown;
}
