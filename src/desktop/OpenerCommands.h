#pragma once

class CommandRegistry;
class Opener;

/// "opener|open_url" (http and https only) and "opener|reveal_item_in_dir".
namespace OpenerCommands {
void registerCommands(CommandRegistry& registry, Opener& opener);
}
