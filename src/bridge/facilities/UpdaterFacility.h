#pragma once

#include <QString>

class CommandRegistry;

/// "updater|check". Checking, downloading and installing updates are not built yet: with no manifest URL
/// configured the check says so, and with one it says that this build cannot check. Nothing pretends that the
/// program is up to date.
namespace UpdaterFacility {
void registerCommands(CommandRegistry& registry, const QString& manifestUrl);
QString noSourceError();
} // namespace UpdaterFacility
