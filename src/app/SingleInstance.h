#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

/// One running instance per user. The first start holds a QLockFile and listens on a QLocalServer; a later start
/// finds the lock taken, hands its arguments and working directory to the running instance (HandoverMessage) and
/// ends. A lock left behind by a crashed instance is recognised as stale and taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        Primary,   ///< this process is the running instance
        Secondary, ///< another instance runs; hand over and end
    };

    SingleInstance(const QString& lockFilePath, const QString& serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// The per-user lock file and server socket (in the user's runtime directory).
    static QString defaultLockFilePath();
    static QString defaultServerName();

    /// Decides the role. nullopt role with `error` set when neither works (no lock, no listening socket).
    std::optional<Role> claim(QString* error);

    /// From a secondary: sends `arguments` and `workingDirectory` to the running instance and waits (blocking, at
    /// most `timeoutMs`) until it confirms. Answers the error text when the running instance cannot be reached.
    std::optional<QString> handOver(const QStringList& arguments, const QString& workingDirectory,
                                    int timeoutMs = 5000);

    /// Gives up the lock and the server (before a restart starts the next instance).
    void release();

Q_SIGNALS:
    /// In the primary: a later start handed over its arguments.
    void argumentsReceived(const QStringList& arguments, const QString& workingDirectory);

private:
    void accept();
    void read(QLocalSocket* socket);

    QLockFile m_lock;
    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
