#pragma once

#include <QStringList>

#include <memory>

class CommandRegistry;
class EventSink;
class NetworkThread;
class SseRelay;

/// Registers "sse_connect" (`streamId`, `url`, `token` strings, `lastEventId` string or null/absent → null once
/// the stream is over) and "sse_disconnect" (`streamId` → null at once). The handlers own the relay, which sends
/// the page's bearer token only to `allowedOrigins` ("scheme://host[:port]", the service's API origin). Answers the
/// relay, for the program to end a closed window's streams.
std::shared_ptr<SseRelay> registerSseCommands(CommandRegistry& registry, EventSink& events, NetworkThread& network,
                                              const QStringList& allowedOrigins);
