#include "bridge/CommandRegistry.h"

void CommandRegistry::add(const QString& name, CommandHandler handler)
{
    Q_ASSERT_X(!m_handlers.contains(name), "CommandRegistry::add", qPrintable(name));
    m_handlers.insert(name, std::move(handler));
}

const CommandHandler* CommandRegistry::find(const QString& name) const
{
    const auto it = m_handlers.constFind(name);
    return it == m_handlers.constEnd() ? nullptr : &it.value();
}

QStringList CommandRegistry::names() const
{
    return m_handlers.keys();
}
