#include "auth_bridge/SignInListener.h"

#include "auth_bridge/ListenerSet.h"
#include "auth_bridge/RequestLine.h"
#include "auth_bridge/SuccessPage.h"
#include "bridge/EventSink.h"

#include <QDebug>

namespace {
constexpr qint64 kChunkSize = 8192;
const QString kCallbackEvent = QStringLiteral("oauth://url");
} // namespace

SignInListener::SignInListener(LoopbackSocket::Listener listener, EventSink& events,
                               std::shared_ptr<ListenerSet> sockets)
    : m_listener(listener)
    , m_events(events)
    , m_sockets(std::move(sockets))
{
}

QString SignInListener::callbackUrl(quint16 port, const QString& target)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port) + target;
}

void SignInListener::run()
{
    const LoopbackSocket::Handle connection = LoopbackSocket::accept(m_listener.handle);
    if (connection == LoopbackSocket::invalid || !m_sockets->add(connection)) {
        if (connection != LoopbackSocket::invalid)
            LoopbackSocket::close(connection);
        m_sockets->close(m_listener.handle);
        return;
    }

    const QString line = RequestLine::firstLine(readUntilLineFeed(connection));
    // During shutdown the read was cut short on purpose; nothing the browser sent is delivered then.
    if (const std::optional<QString> target = RequestLine::target(line); target && !m_sockets->isShutDown())
        m_events.emitEvent(kCallbackEvent, callbackUrl(m_listener.port, *target));

    // Nothing else of the request is read; the browser gets the same page whatever it sent, and a failed write
    // changes nothing for the program.
    LoopbackSocket::sendAll(connection, SuccessPage::reply());
    m_sockets->close(connection);
    m_sockets->close(m_listener.handle);
}

QByteArray SignInListener::readUntilLineFeed(LoopbackSocket::Handle connection) const
{
    QByteArray received;
    char chunk[kChunkSize];
    for (;;) {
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
