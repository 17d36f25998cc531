#pragma once

#include <QString>

class CommandRegistry;
class PlatformIntegration;
class WindowRegistry;

/// "window|<operation>": window queries and actions. Every operation takes an optional `label`; without it, it acts
/// on the calling window. Sizes and positions read back are physical pixels ({width, height}, {x, y}); sizes and
/// positions set are logical pixels. Runs on the main thread like every window operation.
namespace WindowFacility {
void registerCommands(CommandRegistry& registry, WindowRegistry& windows, PlatformIntegration& platform);
QString windowNotFound();
} // namespace WindowFacility
