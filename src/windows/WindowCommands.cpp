#include "windows/WindowCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/EventSink.h"
#include "bridge/SyncHandler.h"
#include "platform/PlatformIntegration.h"
#include "windows/SettingsReader.h"
#include "windows/WebWindow.h"
#include "windows/WidgetPlacementMemory.h"
#include "windows/WindowOptions.h"
#include "windows/WindowRegistry.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace WindowCommands {

QString mainWindowNotFound()
{
    return QStringLiteral("main window not found");
}

bool isMeetingId(const QString& id)
{
    static const QRegularExpression form(QStringLiteral(R"(^(?!\.+$)[A-Za-z0-9._~:@+=-]{1,256}$)"));
    return form.match(id).hasMatch();
}

WindowOptions widgetWindowOptions(const QString& calendarEventId, int width, int height)
{
    WindowOptions o;
    o.label = QStringLiteral("widget");
    // Encoded as one path segment; the page's router decodes it back.
    o.route = QStringLiteral("widget/") + QString::fromLatin1(QUrl::toPercentEncoding(calendarEventId));
    o.title = QString();
    o.size = QSize(width, height);
    o.position = QPoint(40, 40);
    o.frameless = true;
    o.transparent = true;
    o.alwaysOnTop = true;
    o.resizable = true;
    o.tool = true;
    return o;
}

namespace {

QJsonObject eventPayload(const QString& calendarEventId)
{
    return {{QStringLiteral("calendarEventId"), calendarEventId}};
}

// Reads the meeting id every window command takes.
bool readMeetingId(ArgReader& args, const CommandCall& call, QString& id, CommandReply* failure)
{
    if (!args.requireString(QStringLiteral("calendarEventId"), id)) {
        *failure = args.failure();
        return false;
    }
    if (!isMeetingId(id)) {
        *failure = CommandReply::failure(ArgReader::invalidArgs(
            call.command, QStringLiteral("calendarEventId"),
            QStringLiteral("not a meeting id (1 to 256 of A-Z a-z 0-9 . _ ~ : @ + = -, not dots alone)")));
        return false;
    }
    return true;
}

// An open the seller did not ask for (a meeting starting): the page decides whether to follow it, since it may be
// showing a call that is still live.
QJsonObject automaticPayload(const QString& calendarEventId)
{
    return {{QStringLiteral("calendarEventId"), calendarEventId}, {QStringLiteral("automatic"), true}};
}

// Shown, but keyboard focus stays where the seller is typing (the video call).
void showWidgetQuietly(WebWindow& widget)
{
    if (widget.isVisible())
        return;
    widget.setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget.show();
    widget.setAttribute(Qt::WA_ShowWithoutActivating, false);
}

int sizeOr(const std::optional<double>& value, int fallback)
{
    return value ? int(std::lround(*value)) : fallback;
}

void bringWidgetForward(WebWindow& widget)
{
    widget.show();
    widget.setAlwaysOnTop(true);
    widget.focusWindow();
}

CommandReply openWidgetWindow(const CommandCall& call, WindowRegistry& windows, EventSink& events, KeyValueStore& store,
                              PlatformIntegration& platform, WidgetPlacementMemory& placement)
{
    ArgReader args(call);
    QString calendarEventId;
    std::optional<double> width;
    std::optional<double> height;
    CommandReply failure;
    if (!readMeetingId(args, call, calendarEventId, &failure))
        return failure;
    std::optional<bool> automatic;
    std::optional<bool> focusQuestion;
    if (!(args.optionalNumber(QStringLiteral("width"), width) && args.optionalNumber(QStringLiteral("height"), height) &&
          args.optionalBool(QStringLiteral("automatic"), automatic) &&
          args.optionalBool(QStringLiteral("focusQuestion"), focusQuestion)))
        return args.failure();
    // The seller's shortcut asked for the widget: the keyboard goes to its question box (never for an automatic open).
    const bool toQuestion = focusQuestion.value_or(false) && !automatic.value_or(false);

    if (WebWindow* widget = windows.find(QStringLiteral("widget"))) {
        // Re-target: the page follows "widget:navigate"; the window keeps its size, position and capture state.
        const bool byItself = automatic.value_or(false);
        const QJsonObject payload = byItself ? automaticPayload(calendarEventId) : eventPayload(calendarEventId);
        if (const auto error = events.emitEvent(QStringLiteral("widget:navigate"), payload))
            return CommandReply::failure(*error);
        if (byItself)
            showWidgetQuietly(*widget);
        else
            bringWidgetForward(*widget);
        if (const auto error = events.emitEvent(QStringLiteral("widget:ready"), QJsonValue::Null))
            return CommandReply::failure(*error);
        if (toQuestion)
            events.emitEventTo(QStringLiteral("widget"), QStringLiteral("shortcut:focus-question"), QJsonValue::Null);
        return CommandReply::success();
    }

    // Where the seller put it last on these screens, else the top-right corner of the main window's screen; wholly
    // on a screen either way.
    const WebWindow* main = windows.find(QStringLiteral("main"));
    const QRect frame =
        placement.placementFor(QSize(sizeOr(width, defaultWidgetWidth), sizeOr(height, defaultWidgetHeight)), main);
    WindowOptions options = widgetWindowOptions(calendarEventId, frame.width(), frame.height());
    options.position = frame.topLeft();
    if (toQuestion)
        options.route += QStringLiteral("?focus=question"); // read by the page once it has rendered
    QString error;
    WebWindow* widget = windows.create(options, &error);
    if (!widget)
        return CommandReply::failure(error);
    placement.follow(widget, main);
    // Protection is applied before the window first appears, so it never shows up unprotected in a capture. If it
    // fails, the window still opens and the caller gets the error. The page emits "widget:ready" itself once it has
    // rendered.
    const auto protectError = platform.setCaptureProtected(widget, SettingsReader::widgetCaptureProtection(store));
    if (automatic.value_or(false))
        showWidgetQuietly(*widget);
    else if (toQuestion)
        bringWidgetForward(*widget); // the seller's key: the keyboard follows it, from whichever program had it
    else
        widget->show();
    if (protectError)
        return CommandReply::failure(*protectError);
    return CommandReply::success();
}

CommandReply showWidgetWindow(WindowRegistry& windows)
{
    if (WebWindow* widget = windows.find(QStringLiteral("widget")))
        bringWidgetForward(*widget);
    return CommandReply::success();
}

CommandReply openLiveSessionWindow(const CommandCall& call, WindowRegistry& windows, EventSink& events)
{
    ArgReader args(call);
    QString calendarEventId;
    CommandReply failure;
    if (!readMeetingId(args, call, calendarEventId, &failure))
        return failure;
    WebWindow* main = windows.find(QStringLiteral("main"));
    if (!main)
        return CommandReply::failure(mainWindowNotFound());
    // The page acts on the event; the window comes forward after it has been sent.
    if (const auto error = events.emitEvent(QStringLiteral("navigate-to-live"), eventPayload(calendarEventId)))
        return CommandReply::failure(*error);
    main->reveal();
    return CommandReply::success();
}

CommandReply setScreenCaptureProtection(const CommandCall& call, WindowRegistry& windows, PlatformIntegration& platform)
{
    ArgReader args(call);
    QString label;
    bool protect = true;
    if (!(args.requireString(QStringLiteral("label"), label) && args.requireBool(QStringLiteral("protected"), protect)))
        return args.failure();
    WebWindow* window = windows.find(label);
    if (!window)
        return CommandReply::success(); // an unknown label is not an error
    if (const auto error = platform.setCaptureProtected(window, protect))
        return CommandReply::failure(*error);
    return CommandReply::success();
}

} // namespace

void registerCommands(CommandRegistry& registry, WindowRegistry& windows, EventSink& events, KeyValueStore& store,
                      PlatformIntegration& platform, WidgetPlacementMemory& placement)
{
    registry.add(QStringLiteral("open_widget_window"), syncHandler([&](const CommandCall& call) {
                     return openWidgetWindow(call, windows, events, store, platform, placement);
                 }));
    registry.add(QStringLiteral("show_widget_window"),
                 syncHandler([&windows](const CommandCall&) { return showWidgetWindow(windows); }));
    registry.add(QStringLiteral("open_live_session_window"), syncHandler([&windows, &events](const CommandCall& call) {
                     return openLiveSessionWindow(call, windows, events);
                 }));
    registry.add(QStringLiteral("set_screen_capture_protection"),
                 syncHandler([&windows, &platform](const CommandCall& call) {
                     return setScreenCaptureProtection(call, windows, platform);
                 }));
}

} // namespace WindowCommands
