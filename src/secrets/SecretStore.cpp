#include "secrets/SecretStore.h"

#include "platform/CredentialStoreProbe.h"

#include <QTimer>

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

/// One operation's single answer: whichever comes first of the store's and the deadline's.
struct SecretStore::Pending
{
    Callback done;
    bool answered = false;

    void answer(const Result& result)
    {
        if (answered)
            return;
        answered = true;
        done(result);
    }
};

SecretStore::SecretStore(const QString& service, QObject* parent, std::chrono::milliseconds answerWithin)
    : QObject(parent)
    , m_service(service)
    , m_answerWithin(answerWithin)
{
    m_probeThread.setMaxThreadCount(1);
}

SecretStore::~SecretStore()
{
    // A probe still asking posts its answer to this object; wait for it here, while the object is whole, so the
    // answer is dropped with the object's posted events.
    m_probeThread.waitForDone();
}

void SecretStore::whenStoreReady(Callback done, std::function<void(const std::shared_ptr<Pending>&)> start)
{
    // No bus to ask: answered at once, so the page can keep its tokens in its own file without waiting.
    if (const std::optional<QString> missing = CredentialStoreProbe::missingSessionBus())
        return done({false, std::nullopt, *missing});

    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    QTimer::singleShot(m_answerWithin, this, [pending, ms = m_answerWithin.count()] {
        pending->answer(
            {false, std::nullopt, QStringLiteral("credential store error: no answer within %1 ms").arg(ms)});
    });
    m_waitingForProbe.push_back([pending, start = std::move(start)](const std::optional<QString>& missing) {
        if (pending->answered)
            return;
        if (missing)
            return pending->answer({false, std::nullopt, *missing});
        start(pending);
    });
    if (m_waitingForProbe.size() > 1)
        return; // a probe is already asking
    // The probe may wait on the bus for seconds (or a hung daemon's whole timeout): never on the window thread.
    m_probeThread.start([this] {
        const std::optional<QString> missing = CredentialStoreProbe::missingCredentialStore();
        QMetaObject::invokeMethod(
            this, [this, missing] { probeFinished(missing); }, Qt::QueuedConnection);
    });
}

void SecretStore::probeFinished(const std::optional<QString>& missing)
{
    const auto waiting = std::exchange(m_waitingForProbe, {});
    for (const auto& next : waiting)
        next(missing);
}

void SecretStore::read(const QString& key, Callback done)
{
    whenStoreReady(std::move(done), [this, key](const std::shared_ptr<Pending>& pending) {
        auto* job = newJob<QKeychain::ReadPasswordJob>(m_service, key, this);
        connect(job, &QKeychain::Job::finished, this, [pending](QKeychain::Job* j) {
            auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
            if (r->error() == QKeychain::NoError)
                pending->answer({true, r->textData(), {}});
            else if (r->error() == QKeychain::EntryNotFound)
                pending->answer({true, std::nullopt, {}});
            else
                pending->answer({false, std::nullopt, describe(r->error(), r->errorString())});
        });
        job->start();
    });
}

void SecretStore::write(const QString& key, const QString& value, Callback done)
{
    whenStoreReady(std::move(done), [this, key, value](const std::shared_ptr<Pending>& pending) {
        auto* job = newJob<QKeychain::WritePasswordJob>(m_service, key, this);
        job->setTextData(value);
        connect(job, &QKeychain::Job::finished, this, [pending](QKeychain::Job* j) {
            if (j->error() == QKeychain::NoError)
                pending->answer({true, std::nullopt, {}});
            else
                pending->answer({false, std::nullopt, describe(j->error(), j->errorString())});
        });
        job->start();
    });
}

void SecretStore::remove(const QString& key, Callback done)
{
    whenStoreReady(std::move(done), [this, key](const std::shared_ptr<Pending>& pending) {
        auto* job = newJob<QKeychain::DeletePasswordJob>(m_service, key, this);
        connect(job, &QKeychain::Job::finished, this, [pending](QKeychain::Job* j) {
            // Deleting what is not there is success: the caller wants it gone.
            if (j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound)
                pending->answer({true, std::nullopt, {}});
            else
                pending->answer({false, std::nullopt, describe(j->error(), j->errorString())});
        });
        job->start();
    });
}
