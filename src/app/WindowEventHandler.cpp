#include "app/WindowEventHandler.h"

#include "windows/WebWindow.h"

#include <QEvent>

void WindowEventHandler::watch(QObject* window)
{
    window->installEventFilter(this);
}

bool WindowEventHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close)
        return false;
    auto* window = qobject_cast<WebWindow*>(watched);
    if (!window || window->label() != QLatin1String("main"))
        return false;
    event->ignore();
    window->hide();
    return true;
}
