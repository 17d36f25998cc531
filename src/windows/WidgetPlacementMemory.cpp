/*
 * Remembers where the widget was moved, one entry per arrangement of screens, in a store file, and
 * places it again when the screens change. An event filter on the followed widget records each
 * move of the visible widget under the current layout key, except while the screens are changing.
 * Screen signals restart a 100 ms single-shot timer; its timeout places the widget again and ends
 * the changing state. Nothing happens on screen changes until follow has supplied a widget.
 */
#include "windows/WidgetPlacementMemory.h"

#include "windows/WidgetPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QWidget>

namespace {

const QString layoutsKey = QStringLiteral("layouts");

int screenIndex(const QWidget* window)
{
    // No main window, or a screen missing from the list, falls back to the first screen.
    if (!window)
        return 0;
    const int index = int(QGuiApplication::screens().indexOf(window->screen()));
    return index < 0 ? 0 : index;
}

} // namespace

WidgetPlacementMemory::WidgetPlacementMemory(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_file(filePath, 300)
{
    m_settle.setSingleShot(true);
    // A monitor unplugged or rearranged arrives as several changes in a row (geometry, work area, screen removed);
    // the widget is placed once they are over.
    m_settle.setInterval(100);
    connect(&m_settle, &QTimer::timeout, this, &WidgetPlacementMemory::replaceAfterScreenChange);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
        // A new screen is watched for its own later changes before the change it brings is
        // handled.
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watchScreen(screen);
            screensChanged();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &WidgetPlacementMemory::screensChanged);
    }
}

void WidgetPlacementMemory::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &WidgetPlacementMemory::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &WidgetPlacementMemory::screensChanged);
}

QRect WidgetPlacementMemory::placementFor(const QSize& size, const QWidget* mainWindow) const
{
    const QList<WidgetPlacement::Screen> screens = WidgetPlacement::currentScreens();
    return WidgetPlacement::place(screens, screenIndex(mainWindow), size,
                                  remembered(WidgetPlacement::layoutKey(screens)));
}

std::optional<QPoint> WidgetPlacementMemory::remembered(const QString& layout) const
{
    // Only the first entry for this layout counts; remember keeps at most one entry per layout.
    for (const QJsonValue& entry : m_file.get(layoutsKey).toArray()) {
        const QJsonObject o = entry.toObject();
        if (o.value(QStringLiteral("layout")).toString() != layout)
            continue;
        const QJsonValue x = o.value(QStringLiteral("x"));
        const QJsonValue y = o.value(QStringLiteral("y"));
        // A hand-edited or damaged entry counts as nothing remembered.
        if (!x.isDouble() || !y.isDouble())
            return std::nullopt;
        return QPoint(x.toInt(), y.toInt());
    }
    return std::nullopt;
}

void WidgetPlacementMemory::remember(const QString& layout, const QPoint& topLeft)
{
    // The new position goes first, followed by older entries for other layouts in their order,
    // until maxLayouts entries are kept. The least recently moved layouts therefore fall off the
    // end.
    QJsonArray kept{QJsonObject{
        {QStringLiteral("layout"), layout},
        {QStringLiteral("x"), topLeft.x()},
        {QStringLiteral("y"), topLeft.y()},
    }};
    for (const QJsonValue& entry : m_file.get(layoutsKey).toArray()) {
        if (kept.size() >= maxLayouts)
            break;
        if (entry.toObject().value(QStringLiteral("layout")).toString() != layout)
            kept.append(entry);
    }
    // A move that leaves the list as it was writes nothing.
    if (m_file.get(layoutsKey).toArray() != kept)
        m_file.set(layoutsKey, kept);
}

void WidgetPlacementMemory::follow(QWidget* widget, const QWidget* mainWindow)
{
    // One widget is followed at a time; the previous one stops being watched.
    if (m_widget)
        m_widget->removeEventFilter(this);
    m_widget = widget;
    m_mainWindow = mainWindow;
    widget->installEventFilter(this);
}

void WidgetPlacementMemory::flush()
{
    if (m_file.hasUnsavedChanges())
        m_file.save();
}

bool WidgetPlacementMemory::eventFilter(QObject* watched, QEvent* event)
{
    // Moves while the screens change are the window system's, not the seller's.
    if (watched == m_widget && event->type() == QEvent::Move && m_widget->isVisible() && !m_screensChanging)
        remember(WidgetPlacement::layoutKey(WidgetPlacement::currentScreens()), m_widget->pos());
    return QObject::eventFilter(watched, event);
}

void WidgetPlacementMemory::screensChanged()
{
    if (!m_widget)
        return;
    // Each further change restarts the timer, so placement waits until 100 ms pass without a
    // change.
    m_screensChanging = true;
    m_settle.start();
}

void WidgetPlacementMemory::replaceAfterScreenChange()
{
    if (m_widget) {
        const QList<WidgetPlacement::Screen> screens = WidgetPlacement::currentScreens();
        // Where the seller put it in this layout before; else where it is now, brought wholly onto a screen.
        const std::optional<QPoint> before = remembered(WidgetPlacement::layoutKey(screens));
        const QRect target = WidgetPlacement::place(screens, screenIndex(m_mainWindow), m_widget->size(),
                                                    before.value_or(m_widget->pos()));
        // Resized only when fitInto had to shrink it, and moved only when the position differs.
        if (target.size() != m_widget->size())
            m_widget->resize(target.size());
        if (target.topLeft() != m_widget->pos())
            m_widget->move(target.topLeft());
    }
    // Clearing the flag lets later moves of the widget be remembered again.
    m_screensChanging = false;
}
