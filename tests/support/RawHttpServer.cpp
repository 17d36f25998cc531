/*
 * Scripts byte-exact HTTP replies for tests. RawResponse builders append steps. Once a
 * connection's request head is complete, RawHttpServer asks the handler for a script and runs its
 * steps in order through advance(). Each connection keeps its own buffer, step index and waiting
 * flag in a hash keyed by socket, so a pause (a single-shot timer) or a gate (openGate()) resumes
 * exactly where the script stopped. Entries leave the hash on disconnect or abort, and a
 * disconnect the script did not cause is reported as clientDisconnected().
 */
#include "RawHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

RawResponse& RawResponse::send(const QByteArray& bytes)
{
    m_steps.append({Step::Kind::Send, bytes, 0, {}});
    return *this;
}

RawResponse& RawResponse::pause(int ms)
{
    m_steps.append({Step::Kind::Pause, {}, ms, {}});
    return *this;
}

RawResponse& RawResponse::waitFor(const QString& gate)
{
    m_steps.append({Step::Kind::WaitFor, {}, 0, gate});
    return *this;
}

RawResponse& RawResponse::close()
{
    m_steps.append({Step::Kind::Close, {}, 0, {}});
    return *this;
}

RawResponse& RawResponse::abort()
{
    m_steps.append({Step::Kind::Abort, {}, 0, {}});
    return *this;
}

// Pauses go only between pieces: three pieces give send, pause, send, pause, send.
RawResponse& RawResponse::sendPieces(const QList<QByteArray>& pieces, int ms)
{
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            pause(ms);
        send(pieces.at(i));
    }
    return *this;
}

QByteArray RawResponse::eventStreamHead()
{
    return head(200, "OK", {"Content-Type: text/event-stream", "Cache-Control: no-cache", "Connection: close"});
}

// A null reason also drops the space, giving a bare "HTTP/1.1 204" line; an empty but non-null
// reason keeps a trailing space.
QByteArray RawResponse::head(int status, const QByteArray& reason, const QList<QByteArray>& headerLines)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status);
    if (!reason.isNull())
        out += ' ' + reason;
    out += "\r\n";
    for (const QByteArray& line : headerLines)
        out += line + "\r\n";
    // The extra CR LF is the blank line that ends the head.
    return out + "\r\n";
}

QByteArray RawResponse::chunk(const QByteArray& bytes)
{
    // The size is lowercase hex without padding: 26 bytes give "1a" plus CR LF, then the bytes and
    // CR LF; zero bytes give "0\r\n\r\n", the last chunk.
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

RawHttpServer::RawHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RawHttpServer::onNewConnection);
}

RawHttpServer::~RawHttpServer()
{
    // Each socket still in the hash is cut off from this object first, so its disconnected handler
    // cannot touch the hash while it is being destroyed; only then is it reset and deleted.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->socket) {
            it->socket->disconnect(this);
            it->socket->abort();
            delete it->socket;
        }
    }
}

bool RawHttpServer::listen()
{
    // Port 0 lets the system pick a free port; port() reads it back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 RawHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl RawHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void RawHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void RawHttpServer::respondWith(const RawResponse& response)
{
    // The script is captured by value, so later changes to the caller's RawResponse do not reach
    // it.
    m_handler = [response](const QByteArray&) { return response; };
}

void RawHttpServer::openGate(const QString& gate)
{
    // Recorded first, so any script that reaches waitFor(gate) later passes it at once.
    m_openGates.insert(gate);
    // Iterates over a copy of the keys because advance() can remove a connection (an Abort step)
    // while this loop runs.
    const QList<QTcpSocket*> sockets = m_connections.keys();
    for (QTcpSocket* socket : sockets) {
        auto it = m_connections.find(socket);
        // waiting is also set during a pause, so the current step's own gate must match before the
        // script moves past it.
        if (it != m_connections.end() && it->waiting && it->steps.at(it->next).gate == gate) {
            it->waiting = false;
            ++it->next;
            advance(socket);
        }
    }
}

QByteArray RawHttpServer::headerValue(const QByteArray& requestHead, const QByteArray& name)
{
    const QList<QByteArray> lines = requestHead.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QList<QByteArray> RawHttpServer::headerNames(const QByteArray& requestHead)
{
    // Names come back exactly as sent, case and spaces kept; only the part before the first colon
    // is taken, so a trailing CR never reaches a name.
    QList<QByteArray> names;
    const QList<QByteArray> lines = requestHead.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            names.append(lines.at(i).left(colon));
    }
    return names;
}

void RawHttpServer::onNewConnection()
{
    // Drains every pending connection, since one signal can stand for several.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_accepted;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Each connection starts with no head, no script, step 0, not waiting and not finished.
        m_connections.insert(socket, Connection{socket, {}, false, {}, 0, false, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            auto it = m_connections.find(socket);
            if (it == m_connections.end())
                return;
            // Close and Abort set finished, and Abort also removes the entry first, so an entry
            // found here with finished still false was ended by the client.
            const bool byClient = !it->finished;
            m_connections.erase(it);
            socket->deleteLater();
            if (byClient)
                Q_EMIT clientDisconnected();
        });
    }
}

void RawHttpServer::onReadyRead(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Bytes keep accumulating after the head, but only the first head on a connection picks a
    // script.
    it->received += socket->readAll();
    if (it->headDone)
        return;
    const qsizetype end = it->received.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    it->headDone = true;
    const QByteArray head = it->received.left(end + 4);
    m_requests.append(head);
    // Without a handler, the connection is reset at once.
    it->steps = m_handler ? m_handler(head).steps() : RawResponse().abort().steps();
    // Emitted after the script is stored but before it runs, so a slot connected here can open a
    // gate that the first steps wait for.
    Q_EMIT requestReceived(head);
    advance(socket);
}

void RawHttpServer::advance(QTcpSocket* socket)
{
    for (;;) {
        // Looked up again for each step; a missing entry means the connection has already gone.
        auto it = m_connections.find(socket);
        if (it == m_connections.end() || it->waiting || it->next >= it->steps.size())
            return;
        const RawResponse::Step step = it->steps.at(it->next);
        switch (step.kind) {
        case RawResponse::Step::Kind::Send:
            socket->write(step.bytes);
            // flush writes now, not on the next return to the event loop, so a following pause
            // separates this piece in time from the next.
            socket->flush();
            ++it->next;
            break;
        case RawResponse::Step::Kind::Pause:
            it->waiting = true;
            // The timer's context is the server and its callback finds the socket again, so it
            // does nothing if the connection went away meanwhile.
            QTimer::singleShot(step.ms, this, [this, socket] {
                auto again = m_connections.find(socket);
                if (again == m_connections.end())
                    return;
                again->waiting = false;
                ++again->next;
                advance(socket);
            });
            return;
        case RawResponse::Step::Kind::WaitFor:
            if (m_openGates.contains(step.gate)) {
                ++it->next;
                break;
            }
            it->waiting = true;
            return;
        case RawResponse::Step::Kind::Close:
            it->finished = true;
            // disconnectFromHost sends pending bytes before FIN; next stays on this step and the
            // disconnected handler removes the entry.
            socket->disconnectFromHost();
            return;
        case RawResponse::Step::Kind::Abort: {
            it->finished = true;
            // SO_LINGER with a zero timeout makes close() send RST instead of FIN.
            const linger noLinger{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
            socket->abort();
            // Removed here, before any disconnected signal can fire, so the reset is not reported
            // as the client's.
            m_connections.remove(socket);
            socket->deleteLater();
            return;
        }
        }
    }
}
