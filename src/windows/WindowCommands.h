#pragma once

#include <QString>

class CommandRegistry;
class EventSink;
class KeyValueStore;
class PlatformIntegration;
class WidgetPlacementMemory;
class WindowRegistry;
struct WindowOptions;

/// The host's window commands: "open_widget_window", "show_widget_window", "open_live_session_window" and
/// "set_screen_capture_protection". They run on the main thread, where every window operation runs.
namespace WindowCommands {

/// A new widget window is placed by `placement` (where the seller put it last on these screens) and followed by it.
void registerCommands(CommandRegistry& registry, WindowRegistry& windows, EventSink& events, KeyValueStore& store,
                      PlatformIntegration& platform, WidgetPlacementMemory& placement);

/// Whether `id` has the form of a meeting id: 1 to 256 characters from A-Z, a-z, 0-9 and . _ ~ : @ + = -, and
/// not dots alone. It becomes one segment of a route and of the service's paths, so "/", "\\", "?", "#", "%",
/// white space and ".." never get that far.
bool isMeetingId(const QString& id);

/// The widget window for a meeting (`calendarEventId` checked with isMeetingId): route
/// "widget/<calendarEventId, percent-encoded>", frameless, transparent, always on top,
/// resizable, `width` × `height` (460 × 240 when absent) at (40, 40) until placed, no taskbar entry.
WindowOptions widgetWindowOptions(const QString& calendarEventId, int width, int height);

inline constexpr int defaultWidgetWidth = 460;
inline constexpr int defaultWidgetHeight = 240;

QString mainWindowNotFound();

} // namespace WindowCommands
