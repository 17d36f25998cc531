#pragma once

class CommandRegistry;
class PlatformIntegration;

/// "notification|is_permission_granted", "notification|request_permission", "notification|notify". Linux desktops
/// ask no permission for notifications, so it is always granted.
namespace DesktopNotificationCommands {
void registerCommands(CommandRegistry& registry, PlatformIntegration& platform);
}
