#include "auth_bridge/SignInListener.h"

#include "auth_bridge/ListenerSet.h"
#include "auth_bridge/RequestLine.h"
#include "auth_bridge/SuccessPage.h"
#include "bridge/EventSink.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <algorithm>

namespace {
constexpr qint64 kChunkSize = 8192;
const QString kCallbackEvent = QStringLiteral("oauth://url");
} // namespace

SignInListener::SignInListener(LoopbackSocket::Listener listener, QString window, EventSink& events,
                               std::shared_ptr<ListenerSet> sockets, Limits limits)
    : m_listener(listener)
    , m_window(std::move(window))
    , m_events(events)
    , m_sockets(std::move(sockets))
    , m_limits(limits)
{
}

QString SignInListener::callbackUrl(quint16 port, const QString& target)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port) + target;
}

void SignInListener::run()
{
    const LoopbackSocket::Handle listener = m_listener.handle;
    const QDeadlineTimer reclaimAt(m_limits.reclaimAfterMs);
    int refused = 0;
    for (;;) {
        if (m_sockets->shouldStop(listener))
            break;
        if (reclaimAt.hasExpired()) {
            qInfo().noquote() << "[auth] sign-in listener on port" << m_listener.port << "was not called back within"
                              << m_limits.reclaimAfterMs / 1000 << "s; closed";
            break;
        }
        const int slice = int(std::min<qint64>(reclaimAt.remainingTime(), m_limits.pollSliceMs));
        const LoopbackSocket::Wait wait = LoopbackSocket::waitReadable(listener, slice);
        if (wait == LoopbackSocket::Wait::TimedOut)
            continue;
        if (wait == LoopbackSocket::Wait::Failed || m_sockets->shouldStop(listener))
            break;
        const LoopbackSocket::Handle connection = LoopbackSocket::accept(listener);
        if (connection == LoopbackSocket::invalid)
            break;
        if (!m_sockets->add(connection)) {
            LoopbackSocket::close(connection);
            break;
        }
        const Served served = serve(connection);
        m_sockets->close(connection);
        if (served != Served::Refused)
            break;
        if (++refused >= m_limits.maxRefused) {
            qWarning().noquote() << "[auth] sign-in listener on port" << m_listener.port << "refused" << refused
                                 << "requests that were not the sign-in callback; closed";
            break;
        }
    }
    m_sockets->close(listener);
}

SignInListener::Served SignInListener::serve(LoopbackSocket::Handle connection)
{
    const QByteArray received = readRequestLine(connection);
    // During shutdown the read was cut short on purpose; nothing the peer sent is delivered then.
    if (m_sockets->shouldStop(m_listener.handle))
        return Served::Stop;
    const std::optional<QString> target = RequestLine::callbackTarget(received);
    // Nothing else of the request is read, and a failed write changes nothing for the program.
    LoopbackSocket::sendAll(connection, target ? SuccessPage::reply() : SuccessPage::refusalReply());
    if (!target)
        return Served::Refused;
    m_events.emitEventTo(m_window, kCallbackEvent, callbackUrl(m_listener.port, *target));
    return Served::Callback;
}

QByteArray SignInListener::readRequestLine(LoopbackSocket::Handle connection) const
{
    // One deadline for the whole line: a peer dripping a byte at a time must not hold the listener.
    const QDeadlineTimer deadline(m_limits.readTimeoutMs);
    QByteArray received;
    char chunk[kChunkSize];
    for (;;) {
        const LoopbackSocket::Wait wait =
            LoopbackSocket::waitReadable(connection, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (wait != LoopbackSocket::Wait::Ready)
            return received; // too slow: what came so far, which has no line end
        const qint64 n = LoopbackSocket::receive(connection, chunk, kChunkSize);
        if (n < 0)
            return {}; // a failed read leaves the line empty
        if (n == 0)
            return received; // the peer closed: the line is what arrived
        received.append(chunk, n);
        if (QByteArrayView(chunk, n).contains('\n'))
            return received;
        if (received.size() > RequestLine::maxBytes) {
            // A browser's request line is far shorter; a peer that never sends a line feed must not be able to
            // grow this buffer without end.
            qWarning().noquote() << "[auth] request line longer than" << RequestLine::maxBytes
                                 << "bytes without a line end; ignored";
            return {};
        }
    }
}
