#pragma once

#include <QJsonObject>
#include <QString>

/// One clicked notification waiting for the page: what the click asks for and about which meeting.
struct NotificationIntent
{
    enum class Action
    {
        OpenWidget,
        OpenAnalysis,
    };

    QString notificationId;
    Action action = Action::OpenWidget;
    QString calendarEventId;
    quint64 clickedAtMs = 0;

    /// "open-widget" or "open-analysis".
    static QString actionName(Action action);

    /// The object the page receives from "drain_notification_intents".
    QJsonObject toJson() const;
};
