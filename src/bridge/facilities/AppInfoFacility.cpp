#include "bridge/facilities/AppInfoFacility.h"

#include "bridge/CommandRegistry.h"
#include "bridge/facilities/SyncHandler.h"
#include "config/BuildConfig.h"

namespace AppInfoFacility {

void registerCommands(CommandRegistry& registry)
{
    const auto constant = [](const char* value) {
        return syncHandler(
            [text = QString::fromUtf8(value)](const CommandCall&) { return CommandReply::success(text); });
    };
    registry.add(QStringLiteral("app|name"), constant(BuildConfig::productName));
    registry.add(QStringLiteral("app|version"), constant(BuildConfig::version));
    registry.add(QStringLiteral("app|identifier"), constant(BuildConfig::identifier));
}

} // namespace AppInfoFacility
