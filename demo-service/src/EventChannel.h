#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// An append-only log of server-sent events that any number of streams read from. Ids are 1, 2, 3… in append
// order, so a reader resumes with "everything after id N" (the transcript's Last-Event-ID). Thread-safe; readers
// wait on a condition variable and are woken by every append.
class EventChannel
{
public:
    struct Event
    {
        uint64_t id = 0;
        std::string event;
        std::string data;
    };

    uint64_t append(const std::string &event, const std::string &data);
    // Events with an id above `afterId`; waits up to `timeout` when there are none yet.
    std::vector<Event> waitAfter(uint64_t afterId, std::chrono::milliseconds timeout);
    uint64_t lastId() const;

    // Delivery mark for the notification stream: events a connection has written are "delivered", and a new
    // connection starts at the first event nobody received yet.
    uint64_t deliveredUpTo() const;
    void markDelivered(uint64_t id);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    uint64_t m_delivered = 0;
};
