#pragma once

#include "platform/GlobalShortcut.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class CommandRegistry;
class EventSink;
class GlobalShortcut;
class KeyValueStore;
class WindowRegistry;

/// The seller's global shortcut for the widget (Ctrl+Alt+Space unless Preferences says otherwise): from any
/// application, a press shows the widget and puts the keyboard in its question box, and a press while the widget
/// has the keyboard hides it again. Without a widget, the main window's page is asked to open one for the live call
/// ("shortcut:open-widget"), since only it knows which call is live.
///
/// Commands (main window): "set_global_shortcut" (`shortcut` string, "" for none) and "global_shortcut_state",
/// both answering {shortcut, state} with state "off", "active", "taken" (another program holds it),
/// "unsupported" (this desktop has no global shortcuts) or "invalid".
class WidgetShortcut : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* defaultShortcut = "Ctrl+Alt+Space";
    /// The field of the page's settings record that holds the seller's choice.
    static constexpr const char* settingsField = "widgetShortcut";

    WidgetShortcut(GlobalShortcut& shortcut, WindowRegistry& windows, EventSink& events, QObject* parent = nullptr);

    void registerCommands(CommandRegistry& registry);

    /// Takes the shortcut stored in the settings record (the default when none or not a string is stored), so it
    /// works from the start, before any page has loaded.
    void applyStored(KeyValueStore& store);
    /// Takes `portableText` ("" for none) in place of the current one.
    void set(const QString& portableText);
    QJsonObject state() const;

    /// What a press of the shortcut does.
    void pressed();

private:
    GlobalShortcut& m_shortcut;
    WindowRegistry& m_windows;
    EventSink& m_events;
    QString m_text;
    GlobalShortcut::State m_state = GlobalShortcut::State::Off;
};
