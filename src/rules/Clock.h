#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

/// The time source and the timers of code that waits: production uses the system clock and QTimer, tests a fake
/// that answers a chosen time and fires waits on demand, so back-off runs without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    /// Milliseconds since 1970-01-01 UTC; 0 when the system clock is set before 1970.
    virtual quint64 nowMs() const = 0;

    /// Runs `fn` once on `context`'s thread after `ms` milliseconds, unless `context` is gone by then.
    virtual void singleShot(QObject* context, int ms, std::function<void()> fn) = 0;

    /// The system clock with QTimer waits, shared by the whole process.
    static Clock& system();
};
