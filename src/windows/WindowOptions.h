#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

/// How a window is created: its label, what it shows and how it looks. Sizes and positions are logical pixels.
struct WindowOptions
{
    QString label;
    /// Path of the embedded web UI relative to its root ("" for the entry document, "widget/abc" for a route).
    QString route;
    QString title;
    QSize size;
    QSize minimumSize;
    std::optional<QPoint> position;
    bool frameless = false;
    bool transparent = false;
    bool alwaysOnTop = false;
    bool resizable = true;
    /// A tool window: no taskbar entry.
    bool tool = false;
};
