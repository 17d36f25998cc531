#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

/// Where the widget window goes on the screens at hand: the pure rules, so they can be checked for any layout of
/// monitors without having those monitors. Rectangles are logical pixels in the desktop's coordinates.
namespace WidgetPlacement {

struct Screen
{
    QRect geometry;
    /// The work area: the geometry without panels and docks (_NET_WORKAREA on X11).
    QRect available;
};

/// The gap kept between a first-opened widget and the edges of the work area.
inline constexpr int edgeMargin = 16;

/// The key under which a placement is remembered: the set of the screens' geometries, in no particular order, so
/// the same monitors in the same arrangement find the same memory, and any other arrangement starts afresh.
QString layoutKey(const QList<Screen>& screens);

/// `rect` moved (and, only when it is larger, shrunk) so that it lies wholly inside `area`.
QRect fitInto(const QRect& rect, const QRect& area);

/// The widget's frame for a window of `size`:
/// - with a `remembered` top-left corner, there, brought wholly onto the work area of the screen it overlaps most
///   (the screen of the main window, `homeScreen`, when it overlaps none: its screen is gone);
/// - without one, the top-right corner of the home screen's work area, `edgeMargin` in from both edges.
/// An empty `screens` leaves the rectangle where it was asked for (the remembered corner, else the origin).
QRect place(const QList<Screen>& screens, int homeScreen, const QSize& size, std::optional<QPoint> remembered);

/// The screens the window system reports now.
QList<Screen> currentScreens();

} // namespace WidgetPlacement
