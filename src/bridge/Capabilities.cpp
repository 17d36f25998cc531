#include "bridge/Capabilities.h"

// The capability table, kept as data in this one place. Both windows get the host's own commands and the common
// framework facilities; a few operations belong to one window only (see each list).

namespace {

const QSet<QString> kHostCommands = {
    QStringLiteral("open_widget_window"),
    QStringLiteral("show_widget_window"),
    QStringLiteral("open_live_session_window"),
    QStringLiteral("set_screen_capture_protection"),
    QStringLiteral("start_desktop_auth"),
    QStringLiteral("start_oauth_server"),
    QStringLiteral("sse_connect"),
    QStringLiteral("sse_disconnect"),
    QStringLiteral("start_notification_stream"),
    QStringLiteral("stop_notification_stream"),
    QStringLiteral("drain_notification_intents"),
};

const QSet<QString> kBothWindows = {
    // application information
    QStringLiteral("app|name"),
    QStringLiteral("app|version"),
    QStringLiteral("app|identifier"),
    // events
    QStringLiteral("event|emit"),
    QStringLiteral("event|emit_to"),
    // opener: open-URL only
    QStringLiteral("opener|open_url"),
    // write-only clipboard: every Copy button of both windows, where the page may not write the clipboard itself
    QStringLiteral("clipboard|write_text"),
    // resource release (update handles)
    QStringLiteral("resources|close"),
    // the whole key-value store facility
    QStringLiteral("store|get"),
    QStringLiteral("store|set"),
    QStringLiteral("store|has"),
    QStringLiteral("store|delete"),
    QStringLiteral("store|keys"),
    QStringLiteral("store|values"),
    QStringLiteral("store|entries"),
    QStringLiteral("store|length"),
    QStringLiteral("store|clear"),
    QStringLiteral("store|reset"),
    QStringLiteral("store|save"),
    QStringLiteral("store|reload"),
    // the session's tokens in the credential store (both pages read the session record)
    QStringLiteral("secrets|get"),
    QStringLiteral("secrets|set"),
    QStringLiteral("secrets|delete"),
    // window: every read-only query
    QStringLiteral("window|inner_size"),
    QStringLiteral("window|outer_size"),
    QStringLiteral("window|inner_position"),
    QStringLiteral("window|outer_position"),
    QStringLiteral("window|scale_factor"),
    QStringLiteral("window|is_visible"),
    QStringLiteral("window|is_minimized"),
    QStringLiteral("window|is_maximized"),
    QStringLiteral("window|is_focused"),
    QStringLiteral("window|is_fullscreen"),
    QStringLiteral("window|is_decorated"),
    QStringLiteral("window|is_resizable"),
    QStringLiteral("window|is_content_protected"),
    QStringLiteral("window|is_composited"),
    QStringLiteral("window|title"),
    QStringLiteral("window|theme"),
    QStringLiteral("window|current_monitor"),
    QStringLiteral("window|primary_monitor"),
    QStringLiteral("window|available_monitors"),
    QStringLiteral("window|cursor_position"),
    QStringLiteral("window|get_all_windows"),
    // window: the few actions both windows need
    QStringLiteral("window|toggle_maximize"),
    QStringLiteral("window|set_always_on_top"),
    QStringLiteral("window|set_size"),
    QStringLiteral("window|hide"),
    QStringLiteral("window|start_dragging"),
};

const QSet<QString> kMainOnly = {
    QStringLiteral("notification|is_permission_granted"),
    QStringLiteral("notification|request_permission"),
    QStringLiteral("notification|notify"),
    QStringLiteral("opener|reveal_item_in_dir"),
    QStringLiteral("download_recording"),
    QStringLiteral("process|restart"),
    QStringLiteral("updater|check"),
    QStringLiteral("updater|download"),
    QStringLiteral("updater|download_and_install"),
    QStringLiteral("updater|install"),
    QStringLiteral("window|set_content_protected"),
    QStringLiteral("window|set_resizable"),
    // The main window's page follows deep links (the URLs of the first start are read once).
    QStringLiteral("deep-link|get_current"),
    // Preferences shows and changes the global shortcut.
    QStringLiteral("set_global_shortcut"),
    QStringLiteral("global_shortcut_state"),
};

const QSet<QString> kWidgetOnly = {
    QStringLiteral("window|close"),
    // the widget brings itself forward after it expands from the pill
    QStringLiteral("window|set_focus"),
    QStringLiteral("window|set_min_size"),
    QStringLiteral("window|set_max_size"),
    QStringLiteral("window|set_position"),
    QStringLiteral("window|start_resize_dragging"),
};

} // namespace

void CapabilityTable::add(Capability capability)
{
    m_capabilities.append(std::move(capability));
}

bool CapabilityTable::allows(const QString& label, const QString& command) const
{
    bool allowed = false;
    for (const Capability& c : m_capabilities) {
        if (!c.windows.contains(label))
            continue;
        if (c.deny.contains(command))
            return false;
        allowed = allowed || c.allow.contains(command);
    }
    return allowed;
}

QSet<QString> CapabilityTable::allowedCommands(const QString& label) const
{
    QSet<QString> allowed;
    QSet<QString> denied;
    for (const Capability& c : m_capabilities) {
        if (!c.windows.contains(label))
            continue;
        allowed.unite(c.allow);
        denied.unite(c.deny);
    }
    return allowed.subtract(denied);
}

QString CapabilityTable::grantingCapability(const QString& command) const
{
    for (const Capability& c : m_capabilities) {
        if (c.allow.contains(command))
            return c.name;
    }
    return {};
}

bool CapabilityTable::mayActOn(const QString& caller, const QString& target)
{
    return caller == target || (caller == QLatin1String("main") && target == QLatin1String("widget"));
}

CapabilityTable CapabilityTable::defaultTable()
{
    const QString main = QStringLiteral("main");
    const QString widget = QStringLiteral("widget");
    CapabilityTable table;
    table.add({QStringLiteral("host-commands"), {main, widget}, kHostCommands, {}});
    table.add({QStringLiteral("default"), {main, widget}, kBothWindows, {}});
    table.add({QStringLiteral("main-window"), {main}, kMainOnly, {}});
    table.add({QStringLiteral("widget-window"), {widget}, kWidgetOnly, {}});
    return table;
}
