#pragma once

#include "auth_bridge/LoopbackSocket.h"

#include <QRunnable>

#include <memory>

class EventSink;
class ListenerSet;

/// One sign-in listener's task, run on a pool thread: waits (without a time limit) for one connection, reads the
/// request line, emits "oauth://url" with the callback URL when the line has a request target, answers the
/// success page whatever the request was, then closes the connection and the listener.
class SignInListener : public QRunnable
{
public:
    SignInListener(LoopbackSocket::Listener listener, EventSink& events, std::shared_ptr<ListenerSet> sockets);

    void run() override;

    static QString callbackUrl(quint16 port, const QString& target);

private:
    QByteArray readUntilLineFeed(LoopbackSocket::Handle connection) const;

    LoopbackSocket::Listener m_listener;
    EventSink& m_events;
    std::shared_ptr<ListenerSet> m_sockets;
};
