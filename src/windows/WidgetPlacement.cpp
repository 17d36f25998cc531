/*
 * Pure rules for the widget's frame. A remembered corner is kept, but moved onto the work area of
 * the screen it overlaps most. Without one, the frame goes to the top-right of the home screen's
 * work area. The layout key is the sorted, de-duplicated list of screen geometries.
 */
#include "windows/WidgetPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace WidgetPlacement {

QString layoutKey(const QList<Screen>& screens)
{
    QStringList parts;
    for (const Screen& s : screens) {
        const QRect g = s.geometry;
        // Each screen gives e.g. "1920x1080+0+0"; sorting afterwards makes the key independent of
        // the order screens are reported in.
        parts << QStringLiteral("%1x%2+%3+%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y());
    }
    parts.sort();
    parts.removeDuplicates();
    return parts.join(QLatin1Char(';'));
}

QRect fitInto(const QRect& rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    const int width = std::min(rect.width(), area.width());
    const int height = std::min(rect.height(), area.height());
    // The size is shrunk first so the clamp range is never reversed; e.g. a 300-wide rect at
    // x=1800 in an area 0..1920 gets x=1620.
    const int x = std::clamp(rect.x(), area.left(), area.left() + area.width() - width);
    const int y = std::clamp(rect.y(), area.top(), area.top() + area.height() - height);
    return {x, y, width, height};
}

namespace {

qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

} // namespace

QRect place(const QList<Screen>& screens, int homeScreen, const QSize& size, std::optional<QPoint> remembered)
{
    if (screens.isEmpty())
        return {remembered.value_or(QPoint()), size};
    // An out-of-range homeScreen falls to the first or last screen.
    const Screen& home = screens.at(std::clamp(homeScreen, 0, int(screens.size()) - 1));
    if (!remembered) {
        const QRect area = home.available;
        const QRect corner(area.left() + area.width() - edgeMargin - size.width(), area.top() + edgeMargin,
                           size.width(), size.height());
        return fitInto(corner, area);
    }
    const QRect rect(*remembered, size);
    const Screen* best = &home;
    // Starting at zero means a screen must overlap by at least one pixel to replace home.
    qint64 bestOverlap = 0;
    for (const Screen& s : screens) {
        // Measured against the whole screen: a widget half under a panel still belongs to that screen.
        const qint64 o = overlap(rect, s.geometry);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = &s;
        }
    }
    return fitInto(rect, best->available);
}

QList<Screen> currentScreens()
{
    QList<Screen> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.append({s->geometry(), s->availableGeometry()});
    return screens;
}

} // namespace WidgetPlacement
