#pragma once

class CommandRegistry;

/// "app|name", "app|version", "app|identifier": the application's identity.
namespace AppInfoCommands {
void registerCommands(CommandRegistry& registry);
}
