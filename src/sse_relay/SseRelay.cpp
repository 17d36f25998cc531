#include "sse_relay/SseRelay.h"

#include "net/NetworkThread.h"
#include "sse_relay/StreamManagers.h"
#include "sse_relay/StreamRegistry.h"

SseRelay::SseRelay(EventSink& events, NetworkThread& network, QStringList allowedOrigins)
    : m_events(events)
    , m_network(network)
    , m_registry(std::make_shared<StreamRegistry>())
    , m_managers(std::make_shared<StreamManagers>(network.context()))
    , m_allowedOrigins(std::make_shared<const QStringList>(std::move(allowedOrigins)))
{
}

void SseRelay::connect(SseStream::Request request, Responder respond)
{
    auto control = std::make_shared<StreamControl>();
    control->window = request.window;
    if (const std::shared_ptr<StreamControl> previous = m_registry->replace(request.streamId, control)) {
        // Stream ids are meant to be fresh per connection. A reused one retires the earlier relay without a
        // "close", so listeners of the name never mistake its end (or a late "open") for the new stream's.
        previous->superseded = true;
        cancel(previous);
    }
    SseStream::Services services{m_events, m_registry, m_managers, m_allowedOrigins};
    QObject* context = m_network.context();
    m_network.run([request = std::move(request), control, services, respond = std::move(respond), context]() mutable {
        auto* stream = new SseStream(std::move(request), control, services, std::move(respond), context);
        stream->start();
    });
}

void SseRelay::disconnect(const QString& streamId)
{
    if (const std::shared_ptr<StreamControl> control = m_registry->take(streamId))
        cancel(control);
}

void SseRelay::disconnectWindow(const QString& window)
{
    for (const std::shared_ptr<StreamControl>& control : m_registry->takeWindow(window))
        cancel(control);
}

void SseRelay::cancel(const std::shared_ptr<StreamControl>& control)
{
    control->cancelled = true;
    // Queued behind the relay's own start, so the relay exists by then unless it already finished.
    m_network.run([control] {
        if (SseStream* relay = control->relay)
            relay->cancelRequested();
    });
}
