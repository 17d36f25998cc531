#pragma once

class CommandRegistry;
class EventSink;

/// "event|emit" (to every window) and "event|emit_to" (to the window with one label): events the page raises
/// itself, such as the widget's "widget:ready". Names the host emits are refused.
namespace EventCommands {
void registerCommands(CommandRegistry& registry, EventSink& events);
}
