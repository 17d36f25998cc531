/*
 * Connects the global key to the widget window. The constructor routes each activation of the
 * GlobalShortcut to pressed(). applyStored and the "set_global_shortcut" command both go through
 * set(), which keeps the trimmed text and the state the shortcut returned, so state() answers from
 * these two fields. pressed() looks up the "widget" window by label on every press, so it also
 * works for widget windows created or closed after construction.
 */
#include "windows/WidgetShortcut.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/EventSink.h"
#include "bridge/SyncHandler.h"
#include "store/KeyValueStore.h"
#include "store/StoreFile.h"
#include "windows/SettingsReader.h"
#include "windows/WebWindow.h"
#include "windows/WindowRegistry.h"

#include <QJsonValue>

WidgetShortcut::WidgetShortcut(GlobalShortcut& shortcut, WindowRegistry& windows, EventSink& events, QObject* parent)
    : QObject(parent)
    , m_shortcut(shortcut)
    , m_windows(windows)
    , m_events(events)
{
    connect(&m_shortcut, &GlobalShortcut::activated, this, &WidgetShortcut::pressed);
}

void WidgetShortcut::registerCommands(CommandRegistry& registry)
{
    registry.add(QStringLiteral("set_global_shortcut"), syncHandler([this](const CommandCall& call) {
                     ArgReader args(call);
                     QString text;
                     // A missing or non-string "shortcut" fails here before set() runs, so the
                     // shortcut that was registered stays in force.
                     if (!args.requireString(QStringLiteral("shortcut"), text))
                         return args.failure();
                     set(text);
                     return CommandReply::success(state());
                 }));
    registry.add(QStringLiteral("global_shortcut_state"),
                 syncHandler([this](const CommandCall&) { return CommandReply::success(state()); }));
}

void WidgetShortcut::applyStored(KeyValueStore& store)
{
    QString text = QString::fromLatin1(defaultShortcut);
    if (StoreFile* file = store.file(QString::fromLatin1(SettingsReader::fileName))) {
        // A "settings" value that is not an object becomes an empty object, so `stored` is
        // undefined and the default stays. A stored "" is a string, so it turns the shortcut off
        // instead of restoring the default.
        const QJsonValue stored = file->get(QStringLiteral("settings")).toObject().value(QString::fromLatin1(settingsField));
        if (stored.isString())
            text = stored.toString();
    }
    set(text);
}

void WidgetShortcut::set(const QString& portableText)
{
    // Whitespace-only text trims to "", which means no shortcut; " Ctrl+K " is kept and reported
    // as "Ctrl+K".
    m_text = portableText.trimmed();
    // If registration fails ("taken", "invalid"), m_text still holds the requested text, so
    // state() reports what was asked for next to why it is not active.
    m_state = m_shortcut.set(m_text);
}

QJsonObject WidgetShortcut::state() const
{
    return {{QStringLiteral("shortcut"), m_text}, {QStringLiteral("state"), GlobalShortcut::stateName(m_state)}};
}

void WidgetShortcut::pressed()
{
    WebWindow* widget = m_windows.find(QStringLiteral("widget"));
    if (!widget) {
        m_events.emitEventTo(QStringLiteral("main"), QStringLiteral("shortcut:open-widget"), QJsonValue::Null);
        return;
    }
    // A widget that is visible but behind another program is brought forward, not hidden; only the
    // one that already has the keyboard is hidden.
    if (widget->isVisible() && widget->isActiveWindow()) {
        widget->hide();
        return;
    }
    // The seller's own key: the widget may take the keyboard from the call.
    widget->show();
    // Always-on-top is set again on every press, because a page may have turned it off through
    // "window|set_always_on_top".
    widget->setAlwaysOnTop(true);
    widget->focusWindow();
    m_events.emitEventTo(QStringLiteral("widget"), QStringLiteral("shortcut:focus-question"), QJsonValue::Null);
}
