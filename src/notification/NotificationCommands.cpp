#include "notification/NotificationCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/SyncHandler.h"
#include "net/Origin.h"
#include "notification/intents/IntentQueue.h"
#include "notification/stream/NotificationService.h"

#include <QJsonArray>

QString notificationOriginRefused(const QString& origin)
{
    return QStringLiteral("notification stream refused: %1 is not the service's origin")
        .arg(origin.isEmpty() ? QStringLiteral("the URL") : origin);
}

void registerNotificationCommands(CommandRegistry& registry,
                                  NotificationService& service,
                                  IntentQueue& intents,
                                  const QStringList& allowedOrigins)
{
    registry.add(QStringLiteral("start_notification_stream"), syncHandler([&service, allowedOrigins](const CommandCall& call) {
                     ArgReader args(call);
                     QString baseUrl;
                     QString token;
                     if (!(args.requireString(QStringLiteral("baseUrl"), baseUrl) &&
                           args.requireString(QStringLiteral("token"), token)))
                         return args.failure();
                     // The token goes only where the service lives, whatever base URL a page names.
                     const QString origin = Origin::ofHttpUrl(NotificationService::streamUrl(baseUrl));
                     if (!allowedOrigins.contains(origin))
                         return CommandReply::failure(notificationOriginRefused(origin));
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
