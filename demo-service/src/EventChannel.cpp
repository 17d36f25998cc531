/*
 * Keeps an in-memory event log in which an event's id is its position plus one, wakes every
 * waiting reader on each append, and tracks a delivery mark that only moves forward.
 */
#include "EventChannel.h"

uint64_t EventChannel::append(const std::string &event, const std::string &data)
{
    uint64_t id;
    {
        std::lock_guard lock(m_mutex);
        // Ids follow the vector size, so id N always sits at index N-1.
        id = m_events.size() + 1;
        m_events.push_back(Event{id, event, data});
    }
    m_changed.notify_all();
    return id;
}

std::vector<EventChannel::Event> EventChannel::waitAfter(uint64_t afterId, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate guards against spurious wakeups and against waiting at all when newer events
    // already exist.
    m_changed.wait_for(lock, timeout, [&] { return m_events.size() > afterId; });
    if (m_events.size() <= afterId)
        return {};
    // Because id N sits at index N-1, starting at index afterId yields exactly the events with ids
    // above afterId.
    return std::vector<Event>(m_events.begin() + static_cast<std::ptrdiff_t>(afterId), m_events.end());
}

uint64_t EventChannel::lastId() const
{
    std::lock_guard lock(m_mutex);
    return m_events.size();
}

uint64_t EventChannel::deliveredUpTo() const
{
    std::lock_guard lock(m_mutex);
    return m_delivered;
}

void EventChannel::markDelivered(uint64_t id)
{
    std::lock_guard lock(m_mutex);
    // Smaller ids are ignored, so the mark never goes back.
    if (id > m_delivered)
        m_delivered = id;
}
