#pragma once

#include <QStringList>

class CommandRegistry;
class EventSink;

/// Deep links arrive as process arguments: those of the first start are kept for "deep-link|get_current", those
/// of a later start (handed over by the single-instance facility) go to every page as the event
/// "deep-link://new-url" with the list of URLs. Only URLs of the program's schemes count: "halvern", or "halvern-"
/// followed by lower-case letters.
class DeepLinks
{
public:
    DeepLinks(const QStringList& firstStartArguments, EventSink& events);

    /// The deep-link URLs among process arguments (the first argument, the program path, is skipped).
    static QStringList urlsIn(const QStringList& arguments);
    static bool isDeepLink(const QString& argument);

    QStringList currentUrls() const { return m_current; }
    /// The arguments of a later start; emits "deep-link://new-url" when they hold any deep link.
    void handleArguments(const QStringList& arguments);

    void registerCommands(CommandRegistry& registry);

    static constexpr const char* newUrlEvent = "deep-link://new-url";

private:
    QStringList m_current;
    EventSink& m_events;
};
