#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// Secrets (the session's tokens) kept in the operating system's credential store: the Secret Service here,
/// the Credential Manager on Windows. Each operation is asynchronous and answers once through its callback, on the
/// thread that owns the store, within `answerWithin` at the latest: the window thread never waits for the store.
class SecretStore : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        bool ok = false;
        std::optional<QString> value; ///< read: the secret, or empty when there is none
        QString error;                ///< failed: why (for example no credential store on this system)
    };
    using Callback = std::function<void(const Result&)>;

    /// Less than the page waits for a credential-store call, so the page hears the host's reason.
    static constexpr std::chrono::milliseconds kAnswerWithin{3000};

    explicit SecretStore(const QString& service, QObject* parent = nullptr,
                         std::chrono::milliseconds answerWithin = kAnswerWithin);
    ~SecretStore() override;

    void read(const QString& key, Callback done);
    void write(const QString& key, const QString& value, Callback done);
    void remove(const QString& key, Callback done);

private:
    struct Pending;
    /// Answers `done` at once when the environment says there is no store; otherwise asks the session bus off this
    /// thread and runs `start` when a store is there, answering with the deadline's failure if nothing answered.
    void whenStoreReady(Callback done, std::function<void(const std::shared_ptr<Pending>&)> start);
    void probeFinished(const std::optional<QString>& missing);

    QString m_service;
    std::chrono::milliseconds m_answerWithin;
    /// One thread asks the bus; operations that arrive while it asks wait for the same answer.
    QThreadPool m_probeThread;
    std::vector<std::function<void(const std::optional<QString>&)>> m_waitingForProbe;
};
