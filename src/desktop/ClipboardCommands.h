#pragma once

class CommandRegistry;

/// "clipboard|write_text": puts plain text on the system clipboard for a page whose engine refuses it the web
/// clipboard API (an app:// page may lack the permission or the user gesture by the time it writes).
namespace ClipboardCommands {
void registerCommands(CommandRegistry& registry);
}
