#include "sse_relay/StreamRegistry.h"

#include "sse_relay/SseStream.h"

std::shared_ptr<StreamControl> StreamRegistry::replace(const QString& streamId, std::shared_ptr<StreamControl> control)
{
    QMutexLocker lock(&m_mutex);
    std::shared_ptr<StreamControl> previous = m_entries.take(streamId);
    m_entries.insert(streamId, std::move(control));
    return previous;
}

std::shared_ptr<StreamControl> StreamRegistry::take(const QString& streamId)
{
    QMutexLocker lock(&m_mutex);
    return m_entries.take(streamId);
}

QList<std::shared_ptr<StreamControl>> StreamRegistry::takeWindow(const QString& window)
{
    QMutexLocker lock(&m_mutex);
    QList<std::shared_ptr<StreamControl>> taken;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if ((*it)->window == window) {
            taken.append(*it);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void StreamRegistry::removeIfCurrent(const QString& streamId, const StreamControl* control)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(streamId);
    if (it != m_entries.constEnd() && it->get() == control)
        m_entries.erase(it);
}
