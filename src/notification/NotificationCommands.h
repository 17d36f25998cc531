#pragma once

#include <QStringList>

class CommandRegistry;
class IntentQueue;
class NotificationService;

/// Registers "start_notification_stream" (`baseUrl`, `token` strings → null at once, the stream runs in the
/// background), "stop_notification_stream" (→ null) and "drain_notification_intents" (→ the queued intents, oldest
/// first, now removed from the queue). The stream carries the page's bearer token, so it is only opened on one of
/// `allowedOrigins` ("scheme://host[:port]", the service's API origin); any other base URL is refused at once.
void registerNotificationCommands(CommandRegistry& registry,
                                  NotificationService& service,
                                  IntentQueue& intents,
                                  const QStringList& allowedOrigins);

/// The error a start on another origin gets.
QString notificationOriginRefused(const QString& origin);
