#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

/// Secrets (the session's tokens) kept in the operating system's credential store: the Secret Service here,
/// the Credential Manager on Windows. Each operation is asynchronous and answers once through its callback.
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

    explicit SecretStore(const QString& service, QObject* parent = nullptr);

    void read(const QString& key, Callback done);
    void write(const QString& key, const QString& value, Callback done);
    void remove(const QString& key, Callback done);

private:
    QString m_service;
};
