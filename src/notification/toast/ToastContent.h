#pragma once

#include "notification/intents/NotificationIntent.h"
#include "notification/stream/NotificationEvent.h"

#include <QString>

/// What a notification's toast says, and what a click on it asks the page to do.
struct ToastContent
{
    QString title;
    QString body;
    QString buttonLabel;
    NotificationIntent::Action action = NotificationIntent::Action::OpenWidget;

    /// The texts for an event of a known type; the meeting title goes in as received (no trimming). An unknown
    /// type gets the meeting texts (the stream never shows one).
    static ToastContent forEvent(const NotificationEvent& event);
};
