/*
 * Serves the per-window commands named "window|<operation>" and tells each window's own page when
 * its size or scale changes. registerCommands attaches a WindowWatcher to every window already
 * registered and to each window the registry creates later. It then registers queries with Read
 * access and changing operations with Change access, all through onWindow, which picks the target
 * window and checks permission. Sizes and positions cross to pages in physical pixels: the logical
 * Qt value multiplied by the window's or screen's device pixel ratio, then rounded.
 */
#include "windows/WindowFacility.h"

#include "bridge/ArgReader.h"
#include "bridge/BridgeObject.h"
#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Dispatcher.h"
#include "bridge/Json.h"
#include "bridge/SyncHandler.h"
#include "platform/PlatformIntegration.h"
#include "windows/WebWindow.h"
#include "windows/WindowRegistry.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

#include <cmath>

namespace WindowFacility {

QString windowNotFound()
{
    return QStringLiteral("window not found");
}

namespace {

using Operation = std::function<CommandReply(WebWindow& window, ArgReader& args)>;

enum class Access
{
    Read,   // any window's state
    Change, // only windows the caller may act on (CapabilityTable::mayActOn)
};

// Wraps an operation so it receives the target window plus the same ArgReader, which lets the
// operation read its own keys. The permission check comes before the lookup, so a caller that may
// not act on a label gets "not allowed" whether or not that window exists.
CommandHandler onWindow(WindowRegistry& windows, Access access, Operation operation)
{
    // `windows` is captured by reference, so the registry must outlive every handler registered
    // here.
    return syncHandler([&windows, access, operation = std::move(operation)](const CommandCall& call) {
        ArgReader args(call);
        std::optional<QString> label;
        if (!args.optionalString(QStringLiteral("label"), label))
            return args.failure();
        // With no "label" argument, the command targets the caller's own window.
        const QString target = label.value_or(call.windowLabel);
        if (access == Access::Change && !CapabilityTable::mayActOn(call.windowLabel, target))
            return CommandReply::failure(Dispatcher::notAllowed(call.command));
        WebWindow* window = windows.find(target);
        if (!window)
            return CommandReply::failure(windowNotFound());
        return operation(*window, args);
    });
}

// Example: a logical 460×240 at scale 1.5 gives 690×360; halves go through qRound.
QJsonObject physicalSize(const QSize& logical, qreal scale)
{
    return {{QStringLiteral("width"), qRound(logical.width() * scale)},
            {QStringLiteral("height"), qRound(logical.height() * scale)}};
}

// Example: logical (-100, 33) at scale 1.5 gives (-150, 50), since 49.5 rounds up with qRound.
QJsonObject physicalPosition(const QPoint& logical, qreal scale)
{
    return {{QStringLiteral("x"), qRound(logical.x() * scale)}, {QStringLiteral("y"), qRound(logical.y() * scale)}};
}

// A null screen, such as a window not on any screen, is reported as JSON null. Each screen is
// scaled by its own ratio, not the primary screen's.
QJsonValue monitor(const QScreen* screen)
{
    if (!screen)
        return QJsonValue::Null;
    const qreal scale = screen->devicePixelRatio();
    return QJsonObject{
        {QStringLiteral("name"), screen->name()},
        {QStringLiteral("size"), physicalSize(screen->geometry().size(), scale)},
        {QStringLiteral("position"), physicalPosition(screen->geometry().topLeft(), scale)},
        {QStringLiteral("scaleFactor"), scale},
        // The part of the monitor that windows may use: without panels and docks.
        {QStringLiteral("workArea"),
         QJsonObject{
             {QStringLiteral("position"), physicalPosition(screen->availableGeometry().topLeft(), scale)},
             {QStringLiteral("size"), physicalSize(screen->availableGeometry().size(), scale)},
         }},
    };
}

// On Qt 6.5 and later the system colour scheme decides; an unknown scheme, and older Qt, fall back
// to the palette. A window colour with lightness below 128 (on a 0–255 scale) counts as dark.
QString theme(const WebWindow& window)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark)
        return QStringLiteral("dark");
    if (QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Light)
        return QStringLiteral("light");
#endif
    return window.palette().color(QPalette::Window).lightness() < 128 ? QStringLiteral("dark")
                                                                      : QStringLiteral("light");
}

// Reads the pair of numbers `first` and `second` (width/height, x/y). Both absent (or null) leaves `out` empty when
// the pair is optional; one without the other is a missing required key.
bool readPair(ArgReader& args, const QString& first, const QString& second, bool optional, std::optional<QPoint>& out,
              QString& error)
{
    std::optional<double> a;
    std::optional<double> b;
    if (!(args.optionalNumber(first, a) && args.optionalNumber(second, b))) {
        error = args.error();
        return false;
    }
    // Only an optional pair may be absent as a whole; a required pair with both keys missing falls
    // through and reports `first` as missing.
    if (!a && !b && optional) {
        out.reset();
        return true;
    }
    // Example: "width" given without "height" reports "height" as the missing key.
    if (!a || !b) {
        error = ArgReader::missingKey(args.command(), a ? second : first);
        return false;
    }
    // std::lround rounds halves away from zero: 99.5 becomes 100 and -0.5 becomes -1.
    out = QPoint(int(std::lround(*a)), int(std::lround(*b)));
    return true;
}

// Matching is exact and case-sensitive, so "north" yields nullopt and the command fails with
// "unknown variant".
std::optional<Qt::Edges> edgesFor(const QString& direction)
{
    static const QHash<QString, Qt::Edges> table = {
        {QStringLiteral("North"), Qt::TopEdge},
        {QStringLiteral("South"), Qt::BottomEdge},
        {QStringLiteral("East"), Qt::RightEdge},
        {QStringLiteral("West"), Qt::LeftEdge},
        {QStringLiteral("NorthEast"), Qt::TopEdge | Qt::RightEdge},
        {QStringLiteral("NorthWest"), Qt::TopEdge | Qt::LeftEdge},
        {QStringLiteral("SouthEast"), Qt::BottomEdge | Qt::RightEdge},
        {QStringLiteral("SouthWest"), Qt::BottomEdge | Qt::LeftEdge},
    };
    const auto it = table.constFind(direction);
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

// Tells a window's own page when the window changed size or moved to another scale factor (a monitor with another
// scale, or a change of the system setting). Other windows' pages never hear of it.
class WindowWatcher : public QObject
{
public:
    // Parented to the window, so it is deleted with it. The starting scale is recorded so the
    // first change is measured against the scale at creation.
    explicit WindowWatcher(WebWindow* window)
        : QObject(window)
        , m_window(window)
        , m_scale(window->devicePixelRatioF())
    {
        // The filter sits on the window itself and always returns false, so the window still gets
        // every event.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            // The scale check runs first, so the page hears "window:scale-changed" before
            // "window:resized" and the resized size uses the new scale. Example: a 400×300 window
            // moving from scale 1 to 2 reports 800×600 in both events.
            checkScale();
            deliver(QStringLiteral("window:resized"), physicalSize(m_window->size(), m_scale));
            break;
        // A screen change alone only re-checks the scale and sends no resize. Before Qt 6.6 there
        // is no DevicePixelRatioChange, so a change of the system setting on the same screen
        // surfaces only here or at the next resize.
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            checkScale();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void checkScale()
    {
        const qreal scale = m_window->devicePixelRatioF();
        // Fuzzy comparison keeps tiny floating-point differences in the ratio from producing an
        // event.
        if (qFuzzyCompare(scale, m_scale))
            return;
        m_scale = scale;
        deliver(QStringLiteral("window:scale-changed"),
                QJsonObject{{QStringLiteral("scaleFactor"), scale},
                            {QStringLiteral("size"), physicalSize(m_window->size(), scale)}});
    }

    void deliver(const QString& name, const QJsonObject& payload)
    {
        // A window without a bridge drops the event; nothing is queued for later.
        if (BridgeObject* bridge = m_window->bridge())
            bridge->deliver(name, Json::toText(payload));
    }

    WebWindow* m_window;
    qreal m_scale;
};

} // namespace

// The watcher is not kept anywhere here; the window owns it as its QObject parent.
void watchWindow(WebWindow* window)
{
    new WindowWatcher(window);
}

void registerCommands(CommandRegistry& registry, WindowRegistry& windows, PlatformIntegration& platform)
{
    // The registry is the connection context, so the connection ends when the registry is
    // destroyed. The loop covers windows created before this call.
    QObject::connect(&windows, &WindowRegistry::windowCreated, &windows, &watchWindow);
    for (WebWindow* window : windows.windows())
        watchWindow(window);

    const auto add = [&](const char* operation, Operation op) {
        registry.add(QStringLiteral("window|") + QLatin1String(operation),
                     onWindow(windows, Access::Change, std::move(op)));
    };
    // A query ignores every argument except "label" and wraps the returned value in a success
    // reply.
    const auto query = [&](const char* operation, std::function<QJsonValue(WebWindow&)> read) {
        registry.add(QStringLiteral("window|") + QLatin1String(operation),
                     onWindow(windows, Access::Read, [read = std::move(read)](WebWindow& w, ArgReader&) {
                         return CommandReply::success(read(w));
                     }));
    };
    const auto action = [&](const char* operation, std::function<void(WebWindow&)> act) {
        add(operation, [act = std::move(act)](WebWindow& w, ArgReader&) {
            act(w);
            return CommandReply::success();
        });
    };
    // Requires a boolean "value"; text returned by `act` becomes the failure message.
    const auto boolAction = [&](const char* operation, std::function<std::optional<QString>(WebWindow&, bool)> act) {
        add(operation, [act = std::move(act)](WebWindow& w, ArgReader& args) {
            bool value = false;
            if (!args.requireBool(QStringLiteral("value"), value))
                return args.failure();
            if (const auto error = act(w, value))
                return CommandReply::failure(*error);
            return CommandReply::success();
        });
    };

    // Queries.
    query("inner_size", [](WebWindow& w) { return physicalSize(w.size(), w.devicePixelRatioF()); });
    query("outer_size", [](WebWindow& w) { return physicalSize(w.frameGeometry().size(), w.devicePixelRatioF()); });
    query("inner_position",
          [](WebWindow& w) { return physicalPosition(w.geometry().topLeft(), w.devicePixelRatioF()); });
    query("outer_position",
          [](WebWindow& w) { return physicalPosition(w.frameGeometry().topLeft(), w.devicePixelRatioF()); });
    query("scale_factor", [](WebWindow& w) { return w.devicePixelRatioF(); });
    query("is_visible", [](WebWindow& w) { return w.isVisible(); });
    query("is_minimized", [](WebWindow& w) { return w.isMinimized(); });
    query("is_maximized", [](WebWindow& w) { return w.isMaximized(); });
    query("is_focused", [](WebWindow& w) { return w.isActiveWindow(); });
    query("is_fullscreen", [](WebWindow& w) { return w.isFullScreen(); });
    query("is_decorated", [](WebWindow& w) { return w.isDecorated(); });
    query("is_resizable", [](WebWindow& w) { return w.isResizable(); });
    query("title", [](WebWindow& w) { return w.windowTitle(); });
    query("theme", [](WebWindow& w) { return theme(w); });
    query("current_monitor", [](WebWindow& w) { return monitor(w.screen()); });
    // The window is not used, but the label must still name an existing window, or the command
    // fails with "window not found".
    query("primary_monitor", [](WebWindow&) { return monitor(QGuiApplication::primaryScreen()); });
    query("available_monitors", [](WebWindow&) {
        QJsonArray all;
        for (const QScreen* s : QGuiApplication::screens())
            all.append(monitor(s));
        return all;
    });
    // The cursor position is scaled by the queried window's ratio, not by the ratio of the screen
    // under the cursor.
    query("cursor_position", [](WebWindow& w) { return physicalPosition(QCursor::pos(), w.devicePixelRatioF()); });
    // Lists the labels of every registered window with Read access, so any page may ask for them.
    query("get_all_windows", [&windows](WebWindow&) {
        QJsonArray labels;
        for (const WebWindow* w : windows.windows())
            labels.append(w->label());
        return labels;
    });
    // Answered by the platform layer, as is the compositing query below.
    query("is_content_protected", [&platform](WebWindow& w) { return platform.isCaptureProtected(&w); });
    query("is_composited", [&platform](WebWindow& w) { return platform.compositing(&w); });

    // Actions.
    action("toggle_maximize", [](WebWindow& w) { w.isMaximized() ? w.showNormal() : w.showMaximized(); });
    action("hide", [](WebWindow& w) { w.hide(); });
    action("show", [](WebWindow& w) { w.show(); });
    // Only the minimized bit is cleared, so a window that was maximized or fullscreen before comes
    // back that way.
    action("unminimize", [](WebWindow& w) { w.setWindowState(w.windowState() & ~Qt::WindowMinimized); });
    action("set_focus", [](WebWindow& w) { w.focusWindow(); });
    action("close", [](WebWindow& w) { w.close(); });
    boolAction("set_always_on_top", [](WebWindow& w, bool on) {
        w.setAlwaysOnTop(on);
        return std::nullopt;
    });
    boolAction("set_resizable", [](WebWindow& w, bool on) {
        w.setResizable(on);
        return std::nullopt;
    });
    // A platform error here becomes the command's failure.
    boolAction("set_content_protected",
               [&platform](WebWindow& w, bool on) { return platform.setCaptureProtected(&w, on); });

    // An optional pair given as neither width nor height reaches `act` as an invalid QSize.
    const auto sizeAction = [&](const char* operation, bool optional, std::function<void(WebWindow&, QSize)> act) {
        add(operation, [optional, act = std::move(act)](WebWindow& w, ArgReader& args) {
            std::optional<QPoint> pair;
            QString error;
            if (!readPair(args, QStringLiteral("width"), QStringLiteral("height"), optional, pair, error))
                return CommandReply::failure(error);
            act(w, pair ? QSize(pair->x(), pair->y()) : QSize());
            return CommandReply::success();
        });
    };
    sizeAction("set_size", false, [](WebWindow& w, QSize size) { w.resize(size); });
    sizeAction("set_min_size", true,
               [](WebWindow& w, QSize size) { w.setMinimumSize(size.isValid() ? size : QSize(0, 0)); });
    sizeAction("set_max_size", true, [](WebWindow& w, QSize size) {
        // An invalid size lifts the maximum to QWIDGETSIZE_MAX in both directions.
        w.setMaximumSize(size.isValid() ? size : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    });
    add("set_position", [](WebWindow& w, ArgReader& args) {
        std::optional<QPoint> position;
        QString error;
        if (!readPair(args, QStringLiteral("x"), QStringLiteral("y"), false, position, error))
            return CommandReply::failure(error);
        // The pair is required, so readPair succeeding guarantees `position` holds a value.
        w.move(*position);
        return CommandReply::success();
    });
    add("start_dragging", [](WebWindow& w, ArgReader&) {
        // There is no native handle until the window has one; a false result means the window
        // system refused the move.
        QWindow* handle = w.windowHandle();
        if (!handle || !handle->startSystemMove())
            return CommandReply::failure(QStringLiteral("the window system cannot start a window drag here"));
        return CommandReply::success();
    });
    add("start_resize_dragging", [](WebWindow& w, ArgReader& args) {
        QString direction;
        if (!args.requireString(QStringLiteral("direction"), direction))
            return args.failure();
        const auto edges = edgesFor(direction);
        // Fails with the same "unknown variant" text for any direction outside the eight compass
        // names.
        if (!edges)
            return CommandReply::failure(ArgReader::invalidArgs(args.command(), QStringLiteral("direction"),
                                                                QStringLiteral("unknown variant `%1`").arg(direction)));
        QWindow* handle = w.windowHandle();
        if (!handle || !handle->startSystemResize(*edges))
            return CommandReply::failure(QStringLiteral("the window system cannot start a window resize here"));
        return CommandReply::success();
    });
}

} // namespace WindowFacility
