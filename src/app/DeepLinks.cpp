#include "app/DeepLinks.h"

#include "bridge/CommandRegistry.h"
#include "bridge/EventSink.h"
#include "bridge/SyncHandler.h"

#include <QDebug>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

DeepLinks::DeepLinks(const QStringList& firstStartArguments, EventSink& events)
    : m_current(urlsIn(firstStartArguments))
    , m_events(events)
{
}

bool DeepLinks::isDeepLink(const QString& argument)
{
    static const QRegularExpression scheme(QStringLiteral("^halvern(-[a-z]+)?$"));
    const QUrl url(argument, QUrl::StrictMode);
    return url.isValid() && scheme.match(url.scheme()).hasMatch();
}

QStringList DeepLinks::urlsIn(const QStringList& arguments)
{
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isDeepLink(arguments.at(i)))
            urls << arguments.at(i);
    }
    return urls;
}

void DeepLinks::handleArguments(const QStringList& arguments)
{
    const QStringList urls = urlsIn(arguments);
    if (urls.isEmpty())
        return;
    if (const auto error = m_events.emitEvent(QString::fromLatin1(newUrlEvent), QJsonArray::fromStringList(urls)))
        qWarning().noquote() << "[deep-link] could not deliver:" << *error;
}

void DeepLinks::registerCommands(CommandRegistry& registry)
{
    registry.add(QStringLiteral("deep-link|get_current"), syncHandler([this](const CommandCall&) {
                     if (m_current.isEmpty())
                         return CommandReply::success(QJsonValue::Null);
                     return CommandReply::success(QJsonArray::fromStringList(m_current));
                 }));
}
