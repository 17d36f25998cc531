#pragma once

#include <QStringList>

class CommandRegistry;
class EventSink;
class NetworkThread;

/// Registers "sse_connect" (`streamId`, `url`, `token` strings, `lastEventId` string or null/absent → null once
/// the stream is over) and "sse_disconnect" (`streamId` → null at once). The handlers own the relay, which sends
/// the page's bearer token only to `allowedOrigins` ("scheme://host[:port]", the service's API origin).
void registerSseCommands(CommandRegistry& registry, EventSink& events, NetworkThread& network,
                         const QStringList& allowedOrigins);
