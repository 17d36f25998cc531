#include "notification/toast/ToastContent.h"

ToastContent ToastContent::forEvent(const NotificationEvent& event)
{
    const QString quotedTitle = QLatin1Char('"') + event.title + QLatin1Char('"');
    if (event.type == QLatin1String(NotificationEvent::analysisReady)) {
        return {QStringLiteral("Call analysis ready"),
                QStringLiteral("Your coaching report for ") + quotedTitle + QStringLiteral(" is ready."),
                QStringLiteral("View Call Analysis"), NotificationIntent::Action::OpenAnalysis};
    }
    return {QStringLiteral("Meeting: ") + event.title,
            QStringLiteral("Want Orin to coach you on ") + quotedTitle + QLatin1Char('?'),
            QStringLiteral("Join Meeting"), NotificationIntent::Action::OpenWidget};
}
