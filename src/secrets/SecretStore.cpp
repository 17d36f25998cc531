#include "secrets/SecretStore.h"

#include "platform/CredentialStoreProbe.h"

#include <qt6keychain/keychain.h>

namespace {

// The texts the page sees; they never carry the secret itself.
QString describe(QKeychain::Error error, const QString& detail)
{
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return QStringLiteral("no credential store available: %1").arg(detail);
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("credential store refused access: %1").arg(detail);
    default:
        return QStringLiteral("credential store error: %1").arg(detail);
    }
}

// A job for `key` that deletes itself when done and never falls back to storing the secret in clear.
template <typename Job> Job* newJob(const QString& service, const QString& key, QObject* parent)
{
    auto* job = new Job(service, parent);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

SecretStore::SecretStore(const QString& service, QObject* parent)
    : QObject(parent)
    , m_service(service)
{
}

void SecretStore::read(const QString& key, Callback done)
{
    if (const std::optional<QString> missing = CredentialStoreProbe::missingCredentialStore())
        return done({false, std::nullopt, *missing});
    auto* job = newJob<QKeychain::ReadPasswordJob>(m_service, key, this);
    connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* j) {
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (r->error() == QKeychain::NoError)
            done({true, r->textData(), {}});
        else if (r->error() == QKeychain::EntryNotFound)
            done({true, std::nullopt, {}});
        else
            done({false, std::nullopt, describe(r->error(), r->errorString())});
    });
    job->start();
}

void SecretStore::write(const QString& key, const QString& value, Callback done)
{
    if (const std::optional<QString> missing = CredentialStoreProbe::missingCredentialStore())
        return done({false, std::nullopt, *missing});
    auto* job = newJob<QKeychain::WritePasswordJob>(m_service, key, this);
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* j) {
        if (j->error() == QKeychain::NoError)
            done({true, std::nullopt, {}});
        else
            done({false, std::nullopt, describe(j->error(), j->errorString())});
    });
    job->start();
}

void SecretStore::remove(const QString& key, Callback done)
{
    if (const std::optional<QString> missing = CredentialStoreProbe::missingCredentialStore())
        return done({false, std::nullopt, *missing});
    auto* job = newJob<QKeychain::DeletePasswordJob>(m_service, key, this);
    connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* j) {
        // Deleting what is not there is success: the caller wants it gone.
        if (j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound)
            done({true, std::nullopt, {}});
        else
            done({false, std::nullopt, describe(j->error(), j->errorString())});
    });
    job->start();
}
