#pragma once

#include <QString>

class CommandRegistry;
class PlatformIntegration;
class WebWindow;
class WindowRegistry;

/// "window|<operation>": window queries and actions. Every operation takes an optional `label`; without it, it acts
/// on the calling window. Sizes and positions read back are physical pixels ({width, height}, {x, y}); sizes and
/// positions set are logical pixels. Runs on the main thread like every window operation.
///
/// Each window's own page also hears "window:resized" ({width, height}, physical) after every change of its size and
/// "window:scale-changed" ({scaleFactor, size}) when its scale factor changes; the facility starts watching every
/// window the registry creates once the commands are registered.
namespace WindowFacility {
void registerCommands(CommandRegistry& registry, WindowRegistry& windows, PlatformIntegration& platform);
/// Starts telling `window`'s page about its size and scale changes (done for every registered window already).
void watchWindow(WebWindow* window);
QString windowNotFound();
} // namespace WindowFacility
