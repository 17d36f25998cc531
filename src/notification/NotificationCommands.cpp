#include "notification/NotificationCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/facilities/SyncHandler.h"
#include "notification/intents/IntentQueue.h"
#include "notification/stream/NotificationService.h"

#include <QJsonArray>

void registerNotificationCommands(CommandRegistry& registry, NotificationService& service, IntentQueue& intents)
{
    registry.add(QStringLiteral("start_notification_stream"), syncHandler([&service](const CommandCall& call) {
                     ArgReader args(call);
                     QString baseUrl;
                     QString token;
                     if (!(args.requireString(QStringLiteral("baseUrl"), baseUrl) &&
                           args.requireString(QStringLiteral("token"), token)))
                         return args.failure();
                     service.start(baseUrl, token);
                     return CommandReply::success();
                 }));
    registry.add(QStringLiteral("stop_notification_stream"), syncHandler([&service](const CommandCall&) {
                     service.stop();
                     return CommandReply::success();
                 }));
    registry.add(QStringLiteral("drain_notification_intents"), syncHandler([&intents](const CommandCall&) {
                     QJsonArray reply;
                     for (const NotificationIntent& intent : intents.drain())
                         reply.append(intent.toJson());
                     return CommandReply::success(reply);
                 }));
}
