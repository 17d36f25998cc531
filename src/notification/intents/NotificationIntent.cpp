#include "notification/intents/NotificationIntent.h"

QString NotificationIntent::actionName(Action action)
{
    return action == Action::OpenAnalysis ? QStringLiteral("open-analysis") : QStringLiteral("open-widget");
}

QJsonObject NotificationIntent::toJson() const
{
    return QJsonObject{
        {QStringLiteral("notificationId"), notificationId},
        {QStringLiteral("action"), actionName(action)},
        {QStringLiteral("calendarEventId"), calendarEventId},
        {QStringLiteral("clickedAtMs"), double(clickedAtMs)},
    };
}
