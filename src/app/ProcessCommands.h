#pragma once

#include <functional>

class CommandRegistry;

/// "process|restart" and "process|exit" (`code`): how the page ends or restarts the program (after an update).
namespace ProcessCommands {
void registerCommands(CommandRegistry& registry, std::function<void()> restart, std::function<void(int)> exit);
}
