#pragma once

#include "EventChannel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class DataSink;
}

// One open server-sent-event response. httplib calls `pump` again and again from the connection's worker thread;
// each call writes what the channel gained (or a keep-alive comment when it has been quiet) and returns. When
// `shouldEnd` turns true (shutdown, reset) the stream ends with a proper last chunk, so readers see a clean end
// of body rather than a broken connection.
class SseStream
{
public:
    struct Settings
    {
        bool withIds = true;
        bool markDelivered = false;
        std::chrono::milliseconds keepAlive{10000};
        int dropAfterEvents = -1; // >= 0: after that many events, send half of the next and cut the connection
    };

    SseStream(std::shared_ptr<EventChannel> channel, uint64_t startAfter, std::vector<EventChannel::Event> snapshot,
              Settings settings, std::function<bool()> shouldEnd);

    bool pump(httplib::DataSink &sink);

    // Called on the connection's thread after each whole event reached the connection, with how many have so far.
    // Set it before the first `pump`.
    void setDeliveryObserver(std::function<void(int delivered)> observer);

    static std::string format(const EventChannel::Event &event, bool withId);

private:
    bool write(httplib::DataSink &sink, const std::string &text);
    bool writeEvent(httplib::DataSink &sink, const EventChannel::Event &event, bool withId);

    std::shared_ptr<EventChannel> m_channel;
    uint64_t m_position;
    std::vector<EventChannel::Event> m_snapshot;
    Settings m_settings;
    std::function<bool()> m_shouldEnd;
    std::function<void(int)> m_deliveryObserver;
    bool m_started = false;
    int m_eventsWritten = 0;
    std::chrono::steady_clock::time_point m_lastWrite;
    std::chrono::steady_clock::time_point m_dropDeadline;
};
