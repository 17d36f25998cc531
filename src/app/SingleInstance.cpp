#include "app/SingleInstance.h"

#include "app/HandoverMessage.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr const char* kBufferProperty = "halvernHandoverBuffer";

QString runtimeDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}
} // namespace

SingleInstance::SingleInstance(const QString& lockFilePath, const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_lock(lockFilePath)
    , m_serverName(serverName)
{
    // Never treat a live holder's lock as stale because of its age: only a lock whose process is gone (QLockFile
    // checks the PID and the program file name it recorded) is stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::defaultLockFilePath()
{
    return QDir(runtimeDirectory()).filePath(QStringLiteral("com.halvern.app.lock"));
}

QString SingleInstance::defaultServerName()
{
    return QDir(runtimeDirectory()).filePath(QStringLiteral("com.halvern.app.sock"));
}

std::optional<SingleInstance::Role> SingleInstance::claim(QString* error)
{
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return Role::Secondary;
        if (error)
            *error = QStringLiteral("could not take the single-instance lock %1").arg(m_lock.fileName());
        return std::nullopt;
    }
    // We hold the lock, so a socket file left at the server name belongs to a dead instance.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        if (error)
            *error = QStringLiteral("could not listen for other starts on %1: %2")
                         .arg(m_serverName, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        m_lock.unlock();
        return std::nullopt;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return Role::Primary;
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock.isLocked())
        m_lock.unlock();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    for (;;) {
        const HandoverMessage::DecodeResult result = HandoverMessage::takeFrame(buffer);
        if (result.status == HandoverMessage::DecodeResult::Status::NeedMore)
            break;
        if (result.status == HandoverMessage::DecodeResult::Status::Malformed ||
            result.message.type != HandoverMessage::MessageType::Arguments) {
            qWarning().noquote() << "[single-instance] ignored a malformed message from another start";
            socket->abort();
            return;
        }
        socket->write(HandoverMessage::encode({HandoverMessage::MessageType::Acknowledge, {}, {}}));
        socket->flush();
        Q_EMIT argumentsReceived(result.message.arguments, result.message.workingDirectory);
    }
    socket->setProperty(kBufferProperty, buffer);
}

std::optional<QString> SingleInstance::handOver(const QStringList& arguments, const QString& workingDirectory,
                                                int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may hold the lock but not listen yet (it is starting): try again until the deadline.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return QStringLiteral("the running instance does not answer on %1: %2")
                .arg(m_serverName, socket.errorString());
        socket.abort();
        QThread::msleep(50);
    }
    socket.write(HandoverMessage::encode({HandoverMessage::MessageType::Arguments, arguments, workingDirectory}));
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))) && socket.bytesToWrite() > 0)
        return QStringLiteral("could not send the arguments to the running instance: %1").arg(socket.errorString());
    QByteArray buffer;
    while (!deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        buffer += socket.readAll();
        const HandoverMessage::DecodeResult result = HandoverMessage::takeFrame(buffer);
        if (result.status == HandoverMessage::DecodeResult::Status::Complete &&
            result.message.type == HandoverMessage::MessageType::Acknowledge)
            return std::nullopt;
        if (result.status == HandoverMessage::DecodeResult::Status::Malformed)
            break;
    }
    return QStringLiteral("the running instance did not confirm the hand-over");
}
