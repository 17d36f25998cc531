#pragma once

class CommandRegistry;
class IntentQueue;
class NotificationService;

/// Registers "start_notification_stream" (`baseUrl`, `token` strings → null at once, the stream runs in the
/// background), "stop_notification_stream" (→ null) and "drain_notification_intents" (→ the queued intents, oldest
/// first, now removed from the queue).
void registerNotificationCommands(CommandRegistry& registry, NotificationService& service, IntentQueue& intents);
