#include "bridge/facilities/UpdaterFacility.h"

#include "bridge/CommandRegistry.h"
#include "bridge/facilities/SyncHandler.h"

namespace UpdaterFacility {

QString noSourceError()
{
    return QStringLiteral("no update source is configured");
}

void registerCommands(CommandRegistry& registry, const QString& manifestUrl)
{
    registry.add(QStringLiteral("updater|check"), syncHandler([manifestUrl](const CommandCall&) {
                     if (manifestUrl.trimmed().isEmpty())
                         return CommandReply::failure(noSourceError());
                     return CommandReply::failure(QStringLiteral("this build cannot check for updates yet"));
                 }));
}

} // namespace UpdaterFacility
