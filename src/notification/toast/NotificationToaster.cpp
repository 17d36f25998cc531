#include "notification/toast/NotificationToaster.h"

#include "bridge/EventSink.h"
#include "notification/intents/IntentQueue.h"
#include "notification/intents/NotificationLog.h"
#include "notification/toast/ToastContent.h"
#include "platform/PlatformIntegration.h"
#include "rules/Clock.h"

#include <QPointer>

NotificationToaster::NotificationToaster(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void NotificationToaster::show(const NotificationEvent& event)
{
    QMetaObject::invokeMethod(
        this, [this, event] { showNow(event); }, Qt::QueuedConnection);
}

void NotificationToaster::showNow(const NotificationEvent& event)
{
    const ToastContent content = ToastContent::forEvent(event);
    PlatformIntegration::Toast toast;
    toast.title = content.title;
    toast.body = content.body;
    toast.buttonLabel = content.buttonLabel;
    QPointer<NotificationToaster> self(this);
    toast.activated = [self, id = event.notificationId, meeting = event.calendarEventId,
                       action = content.action](const std::optional<QString>& argument) {
        if (self)
            self->activated(id, meeting, action, argument);
    };
    toast.dismissed = &NotificationToaster::dismissed;
    m_services.platform.showToast(toast, [self, content](const QString& error) {
        // The same two lines on every OS, so searching the log does not depend on where the program ran.
        notificationLog(QStringLiteral("Windows toast failed: ") + error);
        if (!self || !self->m_services.plainNotification)
            return;
        if (const auto fallbackError = self->m_services.plainNotification(content.title, content.body))
            notificationLog(QStringLiteral("plugin fallback failed: ") + *fallbackError);
    });
}

NotificationToaster::Response NotificationToaster::classify(const std::optional<QString>& argument)
{
    if (!argument || argument->isEmpty())
        return Response::ClickedBody;
    if (*argument == QLatin1String("open"))
        return Response::ClickedButton;
    return Response::Unrecognised;
}

QString NotificationToaster::responseName(Response response)
{
    switch (response) {
    case Response::ClickedBody:
        return QStringLiteral("ClickedBody");
    case Response::ClickedButton:
        return QStringLiteral("ClickedButton");
    case Response::Unrecognised:
        break;
    }
    return QStringLiteral("Unrecognised");
}

void NotificationToaster::activated(const QString& notificationId, const QString& calendarEventId,
                                    NotificationIntent::Action action, const std::optional<QString>& argument)
{
    const Response response = classify(argument);
    notificationLog(QStringLiteral("response=%1 id=%2").arg(responseName(response), notificationId));
    if (response == Response::Unrecognised)
        return;
    const quint64 now = m_services.clock.nowMs();
    if (!m_services.intents.hasDirectory()) {
        notificationLog(QStringLiteral("no app data dir — dropping intent"));
        return;
    }
    if (const auto error = m_services.intents.enqueue({notificationId, action, calendarEventId, now})) {
        notificationLog(QStringLiteral("failed to queue intent: ") + *error);
        return;
    }
    if (action == NotificationIntent::Action::OpenAnalysis && m_services.raiseMain)
        m_services.raiseMain();
    m_services.events.emitEvent(QStringLiteral("notification:intent-available"), QJsonValue::Null);
}

void NotificationToaster::dismissed(const std::optional<QString>& reason)
{
    notificationLog(QStringLiteral("toast dismissed: ") + reason.value_or(QStringLiteral("no reason given")));
}
