#include "desktop/OpenerCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "desktop/Opener.h"
#include "bridge/SyncHandler.h"

namespace OpenerCommands {

void registerCommands(CommandRegistry& registry, Opener& opener)
{
    registry.add(QStringLiteral("opener|open_url"), syncHandler([&opener](const CommandCall& call) {
                     ArgReader args(call);
                     QString url;
                     if (!args.requireString(QStringLiteral("url"), url))
                         return args.failure();
                     if (const auto error = opener.openUrl(QUrl(url, QUrl::StrictMode)))
                         return CommandReply::failure(*error);
                     return CommandReply::success();
                 }));
    registry.add(QStringLiteral("opener|reveal_item_in_dir"), syncHandler([&opener](const CommandCall& call) {
                     ArgReader args(call);
                     QString path;
                     if (!args.requireString(QStringLiteral("path"), path))
                         return args.failure();
                     if (const auto error = opener.revealItemInDir(path))
                         return CommandReply::failure(*error);
                     return CommandReply::success();
                 }));
}

} // namespace OpenerCommands
