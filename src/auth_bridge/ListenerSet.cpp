#include "auth_bridge/ListenerSet.h"

bool ListenerSet::add(LoopbackSocket::Handle handle)
{
    QMutexLocker lock(&m_mutex);
    if (m_shutDown)
        return false;
    m_handles.insert(handle);
    return true;
}

bool ListenerSet::addWaiting(LoopbackSocket::Handle listener)
{
    QMutexLocker lock(&m_mutex);
    if (m_shutDown)
        return false;
    m_handles.insert(listener);
    m_waiting.append(listener);
    return true;
}

void ListenerSet::close(LoopbackSocket::Handle handle)
{
    QMutexLocker lock(&m_mutex);
    m_handles.remove(handle);
    m_waiting.removeOne(handle);
    m_reclaimed.remove(handle);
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

int ListenerSet::reclaimOldestBeyond(int keep)
{
    QMutexLocker lock(&m_mutex);
    int told = 0;
    for (const LoopbackSocket::Handle listener : std::as_const(m_waiting)) {
        if (m_waiting.size() - m_reclaimed.size() <= keep)
            break;
        if (m_reclaimed.contains(listener))
            continue;
        m_reclaimed.insert(listener);
        LoopbackSocket::interrupt(listener);
        ++told;
    }
    return told;
}

bool ListenerSet::shouldStop(LoopbackSocket::Handle listener) const
{
    QMutexLocker lock(&m_mutex);
    return m_shutDown || m_reclaimed.contains(listener);
}
