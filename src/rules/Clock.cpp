#include "rules/Clock.h"

#include <QDateTime>
#include <QTimer>

namespace {

class SystemClock : public Clock
{
public:
    quint64 nowMs() const override
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        return now < 0 ? 0 : quint64(now);
    }

    void singleShot(QObject* context, int ms, std::function<void()> fn) override
    {
        QTimer::singleShot(ms, context, std::move(fn));
    }
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
