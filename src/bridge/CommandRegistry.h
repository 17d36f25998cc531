#pragma once

#include "bridge/CommandReply.h"

#include <QHash>

/// Name → handler for every command the host answers: its own commands and the framework facilities
/// ("window|set_size", "store|set", …). Filled once at start-up on the main thread, read-only afterwards.
class CommandRegistry
{
public:
    void add(const QString& name, CommandHandler handler);
    const CommandHandler* find(const QString& name) const;
    QStringList names() const;

private:
    QHash<QString, CommandHandler> m_handlers;
};
