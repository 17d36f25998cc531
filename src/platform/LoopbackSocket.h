#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The few blocking socket calls of the sign-in listener, over the OS socket API (one implementation per OS, in
/// linux/ and win/). QTcpServer cannot set the listen backlog and cannot keep a connection writable after the peer
/// half-closes, so the listener uses plain sockets on a pool thread. Every failure carries the operating system's error text. Every socket is made close-on-exec
/// (not inheritable on Windows): the browser the sign-in starts must not hold the listener open after us.
class LoopbackSocket
{
public:
    using Handle = qintptr;
    static constexpr Handle invalid = -1;

    struct Listener
    {
        Handle handle = invalid;
        quint16 port = 0;
    };
    struct Bound
    {
        std::optional<Listener> listener;
        QString error;
    };

    /// Binds 127.0.0.1 port 0 and listens with a backlog of 128.
    static Bound listenOnLoopback();
    enum class Wait
    {
        Ready,
        TimedOut,
        Failed,
    };
    /// Blocks until `handle` has something to read (a connection to accept, bytes, or the peer's close), for at
    /// most `timeoutMs`.
    static Wait waitReadable(Handle handle, int timeoutMs);
    /// Blocks until a peer connects. invalid on failure.
    static Handle accept(Handle listener);
    /// Blocks for up to `max` bytes: >0 bytes read, 0 the peer closed, <0 an error.
    static qint64 receive(Handle connection, char* buffer, qint64 max);
    /// Writes all of `bytes`; false on the first failure (a closed peer never raises SIGPIPE).
    static bool sendAll(Handle connection, const QByteArray& bytes);
    /// Wakes a thread blocked in accept or receive on `handle` (shutdown, not close: the owner still closes it).
    static void interrupt(Handle handle);
    static void close(Handle handle);
};
