#pragma once

#include "store/StoreFile.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <optional>

class QWidget;

/// Where the seller last put the widget window, per layout of screens, in the host's own file
/// "widget-placement.json" of the app data directory (not a page store: pages cannot read or change it). It places a
/// new widget window there, or in the top-right corner of the main window's screen the first time, and keeps an open
/// widget wholly on a screen when the screens change. Lives on the main thread.
class WidgetPlacementMemory : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* fileName = "widget-placement.json";
    /// Layouts remembered at most; the one used longest ago goes first.
    static constexpr int maxLayouts = 16;

    explicit WidgetPlacementMemory(const QString& filePath, QObject* parent = nullptr);

    /// The frame of a new widget window of `size` on the screens there are now; `mainWindow` (may be null) says
    /// which screen is home for a first open or when the remembered screen is gone.
    QRect placementFor(const QSize& size, const QWidget* mainWindow) const;

    std::optional<QPoint> remembered(const QString& layout) const;
    void remember(const QString& layout, const QPoint& topLeft);

    /// Follows the widget window from now on: remembers where it is moved to, and brings it back wholly onto a
    /// screen (where it was put in the new layout before, if it was) when screens come, go or change.
    void follow(QWidget* widget, const QWidget* mainWindow);

    /// Writes what is not saved yet (at quit).
    void flush();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchScreen(class QScreen* screen);
    void screensChanged();
    void replaceAfterScreenChange();

    StoreFile m_file;
    QPointer<QWidget> m_widget;
    QPointer<const QWidget> m_mainWindow;
    QTimer m_settle;
    bool m_screensChanging = false;
};
