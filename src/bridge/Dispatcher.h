#pragma once

#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"

/// The one entry point for command calls: known command? allowed for this window? then the handler, which decodes
/// its own arguments. Every call gets exactly one reply; an exception from a handler becomes an error reply here.
class Dispatcher
{
public:
    Dispatcher(const CommandRegistry& registry, CapabilityTable capabilities);

    void dispatch(const CommandCall& call, Responder respond) const;

    static QString notFound(const QString& command);
    static QString notAllowed(const QString& command);

private:
    const CommandRegistry& m_registry;
    CapabilityTable m_capabilities;
};
