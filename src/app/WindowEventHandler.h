#pragma once

#include <QObject>

/// The window-event handler: a close request on the window labelled exactly "main" is refused and the window is
/// hidden instead (the program lives on in the tray); every other window closes normally and is destroyed.
class WindowEventHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Starts handling the events of `window` (a WebWindow).
    void watch(QObject* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
