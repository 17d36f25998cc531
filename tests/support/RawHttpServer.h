#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

/// What the server does on one connection once it has read the request head: a list of steps run in order.
/// Writes go out exactly as given (no headers are added), so a test controls chunk splits, CR LF and broken
/// bodies. A script that ends without close() or abort() leaves the connection open.
class RawResponse
{
public:
    struct Step
    {
        enum class Kind
        {
            Send,
            Pause,
            WaitFor,
            Close,
            Abort,
        };
        Kind kind;
        QByteArray bytes;
        int ms = 0;
        QString gate;
    };

    /// Writes `bytes` as one piece.
    RawResponse& send(const QByteArray& bytes);
    /// Waits `ms` milliseconds (lets the previous piece reach the client on its own).
    RawResponse& pause(int ms);
    /// Waits until RawHttpServer::openGate(`gate`) is called (at once if it already was).
    RawResponse& waitFor(const QString& gate);
    /// Flushes and closes the connection (FIN).
    RawResponse& close();
    /// Resets the connection (RST), discarding anything unsent.
    RawResponse& abort();

    /// Each piece sent with a pause of `ms` in between.
    RawResponse& sendPieces(const QList<QByteArray>& pieces, int ms = 20);

    /// "HTTP/1.1 200 OK" with Content-Type text/event-stream and no length: the body runs until close.
    static QByteArray eventStreamHead();
    /// A status line with the given code and reason and the given header lines, then the blank line.
    static QByteArray head(int status, const QByteArray& reason, const QList<QByteArray>& headerLines = {});
    /// One chunk of a chunked body; an empty `bytes` is the last chunk.
    static QByteArray chunk(const QByteArray& bytes);

    const QList<Step>& steps() const { return m_steps; }

private:
    QList<Step> m_steps;
};
Q_DECLARE_METATYPE(RawResponse)

/// A raw HTTP/1.1 server on 127.0.0.1 port 0 for byte-exact responses. It lives on the thread that made it (the
/// test's), so it runs while the test waits with QTRY_* or QSignalSpy::wait. One handler picks the script for
/// each connection from its request head; every request head is kept.
class RawHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<RawResponse(const QByteArray& requestHead)>;

    explicit RawHttpServer(QObject* parent = nullptr);
    ~RawHttpServer() override;

    bool listen();
    quint16 port() const;
    /// "http://127.0.0.1:<port>" + path.
    QUrl url(const QString& path) const;

    void setHandler(Handler handler);
    /// Every connection gets the same script.
    void respondWith(const RawResponse& response);

    /// Lets every script waiting for `gate` go on, now and later.
    void openGate(const QString& gate);

    /// Request heads received so far, in order of arrival (bytes up to and including the blank line).
    QList<QByteArray> requests() const { return m_requests; }
    int openConnections() const { return int(m_connections.size()); }
    int acceptedConnections() const { return m_accepted; }

    /// The header value of `name` (case-insensitive) in a request head, or a null QByteArray.
    static QByteArray headerValue(const QByteArray& requestHead, const QByteArray& name);
    /// The header names of a request head in the order they were sent.
    static QList<QByteArray> headerNames(const QByteArray& requestHead);

Q_SIGNALS:
    void requestReceived(const QByteArray& requestHead);
    /// The client closed or reset a connection before the script ended it.
    void clientDisconnected();

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        bool headDone = false;
        QList<RawResponse::Step> steps;
        int next = 0;
        bool waiting = false;
        bool finished = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void advance(QTcpSocket* socket);

    QTcpServer m_server;
    Handler m_handler;
    QHash<QTcpSocket*, Connection> m_connections;
    QList<QByteArray> m_requests;
    QSet<QString> m_openGates;
    int m_accepted = 0;
};
