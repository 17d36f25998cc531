#include "bridge/Dispatcher.h"

#include <QDebug>

#include <exception>

Dispatcher::Dispatcher(const CommandRegistry& registry, CapabilityTable capabilities)
    : m_registry(registry)
    , m_capabilities(std::move(capabilities))
{
}

QString Dispatcher::notFound(const QString& command)
{
    return QStringLiteral("Command %1 not found").arg(command);
}

QString Dispatcher::notAllowed(const QString& command)
{
    return QStringLiteral("Command %1 not allowed by ACL").arg(command);
}

void Dispatcher::dispatch(const CommandCall& call, Responder respond) const
{
    const CommandHandler* handler = m_registry.find(call.command);
    if (!handler) {
        respond(CommandReply::failure(notFound(call.command)));
        return;
    }
    if (!m_capabilities.allows(call.windowLabel, call.command)) {
#ifndef NDEBUG
        const QString granting = m_capabilities.grantingCapability(call.command);
        if (!granting.isEmpty())
            qWarning().noquote() << "[bridge]" << call.command << "from" << call.windowLabel
                                 << "refused; capability" << granting << "would allow it";
#endif
        respond(CommandReply::failure(notAllowed(call.command)));
        return;
    }
    try {
        (*handler)(call, respond);
    } catch (const std::exception& e) {
        respond(CommandReply::failure(QString::fromUtf8(e.what())));
    } catch (...) {
        respond(CommandReply::failure(QStringLiteral("command %1 failed").arg(call.command)));
    }
}
