#include "app/AppInfoCommands.h"

#include "bridge/CommandRegistry.h"
#include "bridge/SyncHandler.h"
#include "config/BuildConfig.h"

#include <QCoreApplication>

namespace AppInfoCommands {

void registerCommands(CommandRegistry& registry)
{
    const auto constant = [](const char* value) {
        return syncHandler(
            [text = QString::fromUtf8(value)](const CommandCall&) { return CommandReply::success(text); });
    };
    registry.add(QStringLiteral("app|name"), constant(BuildConfig::productName));
    // The program's own version (set by main from its build); the library's when there is no program around it.
    registry.add(QStringLiteral("app|version"), syncHandler([](const CommandCall&) {
                     const QString version = QCoreApplication::applicationVersion();
                     return CommandReply::success(version.isEmpty() ? QString::fromUtf8(BuildConfig::version)
                                                                    : version);
                 }));
    registry.add(QStringLiteral("app|identifier"), constant(BuildConfig::identifier));
}

} // namespace AppInfoCommands
