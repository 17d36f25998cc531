#include "notification/DesktopNotificationCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/SyncHandler.h"
#include "platform/PlatformIntegration.h"

namespace DesktopNotificationCommands {

void registerCommands(CommandRegistry& registry, PlatformIntegration& platform)
{
    registry.add(QStringLiteral("notification|is_permission_granted"),
                 syncHandler([](const CommandCall&) { return CommandReply::success(true); }));
    registry.add(QStringLiteral("notification|request_permission"),
                 syncHandler([](const CommandCall&) { return CommandReply::success(QStringLiteral("granted")); }));
    registry.add(QStringLiteral("notification|notify"), syncHandler([&platform](const CommandCall& call) {
                     ArgReader args(call);
                     QString title;
                     std::optional<QString> body;
                     if (!(args.requireString(QStringLiteral("title"), title) &&
                           args.optionalString(QStringLiteral("body"), body)))
                         return args.failure();
                     if (const auto error = platform.showNotification(title, body.value_or(QString())))
                         return CommandReply::failure(*error);
                     return CommandReply::success();
                 }));
}

} // namespace DesktopNotificationCommands
