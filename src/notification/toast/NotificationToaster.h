#pragma once

#include "notification/intents/NotificationIntent.h"
#include "notification/stream/NotificationEvent.h"

#include <QObject>

#include <functional>
#include <optional>

class Clock;
class EventSink;
class IntentQueue;
class PlatformIntegration;

/// Shows the toast of a notification and turns a click on it into a queued intent for the page: the click is
/// written to the intent queue, the main window comes forward for an analysis, and "notification:intent-available"
/// tells the pages to drain. Lives on the main thread; show() may be called from any thread.
class NotificationToaster : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        PlatformIntegration& platform;
        IntentQueue& intents;
        EventSink& events;
        Clock& clock;
        /// Shows, restores and focuses the main window if it exists.
        std::function<void()> raiseMain;
        /// The plain notification without a button (the tray's balloon), for when the toast cannot be shown.
        std::function<std::optional<QString>(const QString& title, const QString& body)> plainNotification;
    };

    /// How a click is classified from its activation argument.
    enum class Response
    {
        ClickedBody,
        ClickedButton,
        Unrecognised,
    };

    explicit NotificationToaster(Services services, QObject* parent = nullptr);

    /// Shows the toast for `event` (queued to this object's thread).
    void show(const NotificationEvent& event);

    /// A click on the toast of `notificationId`, with the system's activation argument.
    void activated(const QString& notificationId, const QString& calendarEventId, NotificationIntent::Action action,
                   const std::optional<QString>& argument);
    /// The toast went away without a click.
    static void dismissed(const std::optional<QString>& reason);

    static Response classify(const std::optional<QString>& argument);
    static QString responseName(Response response);

private:
    void showNow(const NotificationEvent& event);

    Services m_services;
};
