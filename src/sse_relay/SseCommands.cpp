#include "sse_relay/SseCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "sse_relay/SseRelay.h"

#include <memory>

std::shared_ptr<SseRelay> registerSseCommands(CommandRegistry& registry, EventSink& events, NetworkThread& network,
                                              const QStringList& allowedOrigins)
{
    const auto relay = std::make_shared<SseRelay>(events, network, allowedOrigins);

    registry.add(QStringLiteral("sse_connect"), [relay](const CommandCall& call, Responder respond) {
        ArgReader args(call);
        SseStream::Request request;
        request.window = call.windowLabel;
        if (!args.requireString(QStringLiteral("streamId"), request.streamId) ||
            !args.requireString(QStringLiteral("url"), request.url) ||
            !args.requireString(QStringLiteral("token"), request.token) ||
            !args.optionalString(QStringLiteral("lastEventId"), request.lastEventId)) {
            return respond(args.failure());
        }
        // From here on every outcome is an event; the reply (null) comes when the stream is over.
        relay->connect(std::move(request), std::move(respond));
    });

    registry.add(QStringLiteral("sse_disconnect"), [relay](const CommandCall& call, Responder respond) {
        ArgReader args(call);
        QString streamId;
        if (!args.requireString(QStringLiteral("streamId"), streamId))
            return respond(args.failure());
        relay->disconnect(streamId);
        respond(CommandReply::success());
    });
    return relay;
}
