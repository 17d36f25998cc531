#include "bridge/EventCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/EventSink.h"
#include "bridge/SyncHandler.h"

namespace EventCommands {

void registerCommands(CommandRegistry& registry, EventSink& events)
{
    registry.add(QStringLiteral("event|emit"), syncHandler([&events](const CommandCall& call) {
                     ArgReader args(call);
                     QString name;
                     if (!args.requireString(QStringLiteral("event"), name))
                         return args.failure();
                     if (EventSink::isHostOwnedEventName(name))
                         return CommandReply::failure(EventSink::hostOwnedEventNameError(name));
                     if (const auto error = events.emitEvent(name, call.args.value(QStringLiteral("payload"))))
                         return CommandReply::failure(*error);
                     return CommandReply::success();
                 }));

    registry.add(QStringLiteral("event|emit_to"), syncHandler([&events](const CommandCall& call) {
                     ArgReader args(call);
                     QString target;
                     QString name;
                     if (!(args.requireString(QStringLiteral("target"), target) &&
                           args.requireString(QStringLiteral("event"), name)))
                         return args.failure();
                     if (EventSink::isHostOwnedEventName(name))
                         return CommandReply::failure(EventSink::hostOwnedEventNameError(name));
                     // No window with that label is not an error: the event reaches nobody.
                     if (const auto error =
                             events.emitEventTo(target, name, call.args.value(QStringLiteral("payload"))))
                         return CommandReply::failure(*error);
                     return CommandReply::success();
                 }));
}

} // namespace EventCommands
