#pragma once

#include "bridge/CommandReply.h"
#include "sse_relay/SseStream.h"

#include <QStringList>

#include <memory>

class EventSink;
class NetworkThread;
class StreamManagers;
class StreamRegistry;

/// The relay service behind sse_connect and sse_disconnect: the process-wide stream registry and one SseStream per
/// connection, all on the network thread.
class SseRelay
{
public:
    /// Streams go only to `allowedOrigins`; a URL elsewhere fails with an error event before any request is made.
    SseRelay(EventSink& events, NetworkThread& network, QStringList allowedOrigins);

    /// Registers the stream (cancelling a running relay with the same id, which then ends without further events)
    /// and starts it on the network thread. `respond` is called there once the relay has sent its last event.
    void connect(SseStream::Request request, Responder respond);
    /// Cancels the stream `streamId`, if one runs; an unknown id changes nothing.
    void disconnect(const QString& streamId);
    /// Cancels every stream the window `window` opened: its page is gone, and nobody else hears those events.
    void disconnectWindow(const QString& window);

private:
    void cancel(const std::shared_ptr<StreamControl>& control);

    EventSink& m_events;
    NetworkThread& m_network;
    std::shared_ptr<StreamRegistry> m_registry;
    std::shared_ptr<StreamManagers> m_managers;
    std::shared_ptr<const QStringList> m_allowedOrigins;
};
