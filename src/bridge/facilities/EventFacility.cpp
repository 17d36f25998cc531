#include "bridge/facilities/EventFacility.h"

#include "bridge/ArgReader.h"
#include "bridge/BridgeObject.h"
#include "bridge/CommandRegistry.h"
#include "bridge/EventSink.h"
#include "bridge/Json.h"
#include "bridge/facilities/SyncHandler.h"
#include "windows/WebWindow.h"
#include "windows/WindowRegistry.h"

namespace EventFacility {

void registerCommands(CommandRegistry& registry, EventSink& events, WindowRegistry& windows)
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

    registry.add(QStringLiteral("event|emit_to"), syncHandler([&windows](const CommandCall& call) {
                     ArgReader args(call);
                     QString target;
                     QString name;
                     if (!(args.requireString(QStringLiteral("target"), target) &&
                           args.requireString(QStringLiteral("event"), name)))
                         return args.failure();
                     if (!EventSink::isValidEventName(name))
                         return CommandReply::failure(EventSink::invalidEventNameError(name));
                     if (EventSink::isHostOwnedEventName(name))
                         return CommandReply::failure(EventSink::hostOwnedEventNameError(name));
                     // Runs on the main thread, where the bridge objects live: emit straight to the target.
                     const QString json = Json::toText(call.args.value(QStringLiteral("payload")));
                     if (WebWindow* window = windows.find(target))
                         window->bridge()->deliver(name, json);
                     return CommandReply::success();
                 }));
}

} // namespace EventFacility
