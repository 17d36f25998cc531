#pragma once

#include "platform/LoopbackSocket.h"

#include <QRunnable>

#include <memory>

class EventSink;
class ListenerSet;

/// One sign-in listener's task, run on a pool thread. It serves connections one at a time until one carries the
/// browser's callback (a complete GET request line whose query has "device_token" and "user_id"): that one gets
/// the success page and "oauth://url" is emitted with the callback URL to the window that started the sign-in (a
/// device token is for that page, not for every window), and the listener closes. Anything else
/// (another program probing the port, a request cut off, a client too slow to send its line) gets an error page
/// and the listener keeps waiting for the real callback, up to a number of refusals. A listener nobody calls
/// back gives up after a while instead of holding its thread for the rest of the run.
class SignInListener : public QRunnable
{
public:
    struct Limits
    {
        int readTimeoutMs = 5'000;            ///< for one connection's request line, however it trickles in
        int reclaimAfterMs = 10 * 60 * 1'000; ///< a browser that has not called back by then never will
        int maxRefused = 32;                  ///< connections that were not the callback
        int pollSliceMs = 500;                ///< how soon a reclaimed or shut-down listener notices
    };

    SignInListener(LoopbackSocket::Listener listener, QString window, EventSink& events,
                   std::shared_ptr<ListenerSet> sockets, Limits limits);

    void run() override;

    static QString callbackUrl(quint16 port, const QString& target);

private:
    enum class Served
    {
        Callback,
        Refused,
        Stop,
    };
    Served serve(LoopbackSocket::Handle connection);
    QByteArray readRequestLine(LoopbackSocket::Handle connection) const;

    LoopbackSocket::Listener m_listener;
    QString m_window;
    EventSink& m_events;
    std::shared_ptr<ListenerSet> m_sockets;
    Limits m_limits;
};
