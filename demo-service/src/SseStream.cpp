/*
 * Writes one server-sent-event response a piece at a time. The first pump opens with a comment and
 * the snapshot; each later pump waits briefly for new channel events, writes them, or sends a
 * keep-alive comment after a quiet spell. A failed write, or the test setting that cuts the
 * stream, makes pump return false so httplib gives up the connection, while shouldEnd finishes it
 * with done(). The position moves to each event written, so the next wait starts after it.
 */
#include "SseStream.h"

#include <httplib.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long one pump call waits for events; also bounds how quickly a stream notices shutdown.
constexpr std::chrono::milliseconds pollSlice{200};

} // namespace

SseStream::SseStream(std::shared_ptr<EventChannel> channel, uint64_t startAfter,
                     std::vector<EventChannel::Event> snapshot, Settings settings, std::function<bool()> shouldEnd)
    : m_channel(std::move(channel))
    , m_position(startAfter)
    , m_snapshot(std::move(snapshot))
    , m_settings(settings)
    , m_shouldEnd(std::move(shouldEnd))
{
}

std::string SseStream::format(const EventChannel::Event &event, bool withId)
{
    // Raw blocks (event name starting with NUL) are control-API test payloads written exactly as given.
    if (!event.event.empty() && event.event.front() == '\0')
        return event.data;
    std::string text;
    if (withId && event.id > 0)
        text += "id: " + std::to_string(event.id) + "\n";
    text += "event: " + event.event + "\n";
    // Each line of data gets its own "data:" field, so "a\nb" becomes "data: a" and "data: b".
    // Empty data still yields one empty "data:" line, and the trailing blank line ends the event.
    size_t start = 0;
    while (true) {
        size_t end = event.data.find('\n', start);
        text += "data: " + event.data.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    text += "\n";
    return text;
}

bool SseStream::write(httplib::DataSink &sink, const std::string &text)
{
    if (!sink.is_writable())
        return false;
    // The time is taken before the write, so even a failed attempt counts as activity for the
    // keep-alive check.
    m_lastWrite = SteadyClock::now();
    return sink.write(text.data(), text.size());
}

bool SseStream::writeEvent(httplib::DataSink &sink, const EventChannel::Event &event, bool withId)
{
    std::string text = format(event, withId);
    // With dropAfterEvents 2, the first two events go out whole and the third is sent half-written
    // before the stream gives up; the observer never hears of the cut event.
    if (m_settings.dropAfterEvents >= 0 && m_eventsWritten >= m_settings.dropAfterEvents) {
        write(sink, text.substr(0, text.size() / 2));
        return false;
    }
    if (!write(sink, text))
        return false;
    ++m_eventsWritten;
    if (m_deliveryObserver)
        m_deliveryObserver(m_eventsWritten);
    return true;
}

void SseStream::setDeliveryObserver(std::function<void(int delivered)> observer)
{
    m_deliveryObserver = std::move(observer);
}

bool SseStream::pump(httplib::DataSink &sink)
{
    if (!m_started) {
        m_started = true;
        // Snapshot events are sent without id lines and leave m_position unchanged, but they still
        // count toward dropAfterEvents.
        m_dropDeadline = SteadyClock::now() + std::chrono::milliseconds(1000);
        // An opening comment gets the response head and first bytes out at once.
        if (!write(sink, ": connected\n\n"))
            return false;
        for (const EventChannel::Event &event : m_snapshot) {
            if (!writeEvent(sink, event, false))
                return false;
        }
    }

    if (m_shouldEnd()) {
        sink.done();
        return true;
    }

    std::vector<EventChannel::Event> events = m_channel->waitAfter(m_position, pollSlice);
    for (const EventChannel::Event &event : events) {
        if (!writeEvent(sink, event, m_settings.withIds))
            return false;
        m_position = event.id;
        if (m_settings.markDelivered)
            m_channel->markDelivered(event.id);
    }

    if (events.empty()) {
        auto now = SteadyClock::now();
        // When cutting is enabled but no events arrive, the cut happens inside a comment once a
        // second has passed since the first pump.
        if (m_settings.dropAfterEvents >= 0 && now >= m_dropDeadline) {
            // Nothing more to cut in half: break off inside a comment instead.
            write(sink, ": keep-al");
            return false;
        }
        if (now - m_lastWrite >= m_settings.keepAlive && !write(sink, ": keep-alive\n\n"))
            return false;
    }
    return true;
}
