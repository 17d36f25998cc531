#include "updater/Updater.h"

#include "updater/Minisign.h"
#include "updater/UpdateInstaller.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr qint64 kMaxManifestBytes = 1 << 20;

QString httpFailure(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && status != 200)
        return QStringLiteral("the update server answered HTTP %1").arg(status);
    return reply->errorString();
}

QNetworkRequest request(const QUrl& url, int timeoutMs)
{
    QNetworkRequest r(url);
    r.setTransferTimeout(timeoutMs);
    // Each redirect is looked at by followSafeRedirects().
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    r.setRawHeader("Cache-Control", "no-cache");
    return r;
}

QString redirectRefused(const QUrl& target)
{
    return QStringLiteral("the update server redirected to an address that is not https: %1")
        .arg(target.toDisplayString());
}

// Ends a reply from inside one of its own signals. Ended there at once, the network stack goes on with the signal's
// work on a reply it has already failed (it says "Internal problem, this method must only be called once") and its
// state is no longer consistent; ended when the signal is over, the reply ends as any other. Every caller marks its
// transfer ended first, so what the reply still delivers meanwhile is ignored.
void abortSoon(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QString stalled(int timeoutMs)
{
    return QStringLiteral("the update server sent nothing for %1 ms").arg(timeoutMs);
}

// A redirect is followed only to where the address itself could point (https, or http on this computer), and
// never from https to plain http; otherwise `refused` learns the target and the reply ends.
void followSafeRedirects(QNetworkReply* reply, std::function<void(const QUrl&)> refused)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refused = std::move(refused)](const QUrl& to) {
        const QUrl from = reply->url();
        const bool lessSafe = from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https");
        if (UpdateManifest::isAllowedSource(to) && !lessSafe) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        refused(to);
        abortSoon(reply);
    });
}

} // namespace

struct Updater::Download
{
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QFile> file;
    std::unique_ptr<Minisign::Verifier> verifier;
    Minisign::PublicKey key;
    Minisign::Signature signature;
    QString version; // the manifest's, which the signature's trusted comment must name
    ProgressEvent progress;
    Done done;
    qint64 received = 0;
    bool started = false;
    bool ended = false;
};

Updater::Updater(UpdaterSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_network(new QNetworkAccessManager(this))
{
    m_workers.setMaxThreadCount(1);
    if (!m_settings.executable.isEmpty())
        UpdateInstaller::removeStaleStaging(m_settings.executable);
}

Updater::~Updater()
{
    // A download cut short by quitting leaves nothing behind, and an install in progress finishes first.
    for (auto it = m_handles.begin(); it != m_handles.end(); ++it) {
        if (const auto& d = it->download) {
            d->ended = true;
            if (d->reply)
                d->reply->abort();
            if (d->file)
                d->file->remove();
        }
    }
    // Verified downloads stay: an update put off with "Later" installs from them at the next start.
    m_workers.waitForDone();
}

void Updater::check(CheckDone done)
{
    if (m_settings.manifestUrl.trimmed().isEmpty())
        return done({QStringLiteral("no update source is configured"), {}});
    const QUrl url(m_settings.manifestUrl.trimmed(), QUrl::StrictMode);
    if (!UpdateManifest::isAllowedSource(url))
        return done({QStringLiteral("the update manifest URL must use https"), {}});

    QNetworkReply* reply = m_network->get(request(url, m_settings.transferTimeoutMs));
    // Why this side ended the reply, if it did; a reply cut short otherwise was cut by the transfer timeout.
    auto endedHere = std::make_shared<QString>();
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, endedHere](qint64 received, qint64) {
        if (received > kMaxManifestBytes && endedHere->isEmpty()) {
            *endedHere = QStringLiteral("the update manifest is too large");
            abortSoon(reply);
        }
    });
    followSafeRedirects(reply, [endedHere](const QUrl& target) {
        *endedHere = QStringLiteral("could not check for updates: ") + redirectRefused(target);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, endedHere, done = std::move(done)] {
        reply->deleteLater();
        if (!endedHere->isEmpty())
            return done({*endedHere, {}});
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return done(
                {QStringLiteral("could not check for updates: %1").arg(stalled(m_settings.transferTimeoutMs)), {}});
        if (reply->error() != QNetworkReply::NoError)
            return done({QStringLiteral("could not check for updates: %1").arg(httpFailure(reply)), {}});
        // Read only from a reply that ended well: an aborted one is closed, and has nothing to read.
        const auto parsed = UpdateManifest::parse(reply->readAll(), m_settings.platform);
        if (const QString* error = std::get_if<QString>(&parsed))
            return done({*error, {}});
        const UpdateManifest& manifest = std::get<UpdateManifest>(parsed);
        const auto current = SemVer::parse(m_settings.currentVersion);
        // Without a running version to compare with, nothing can be shown to be newer: accept no update at all
        // rather than anything the manifest offers.
        if (!current)
            return done({QStringLiteral("the running version \"%1\" is not a semantic version")
                             .arg(m_settings.currentVersion),
                         {}});
        // An older or equal version is no update: a manifest can never take the program back.
        if (SemVer::compare(manifest.semVer, *current) <= 0) {
            if (!m_settings.executable.isEmpty())
                UpdateInstaller::removeKeptExcept(m_settings.executable, QString());
            return done({{}, std::nullopt});
        }
        if (!m_settings.executable.isEmpty())
            UpdateInstaller::removeKeptExcept(m_settings.executable, manifest.version);

        const int rid = m_nextRid++;
        m_handles.insert(rid, Handle{manifest, {}, {}, false});
        UpdateOffer offer;
        offer.rid = rid;
        offer.version = manifest.version;
        offer.currentVersion = m_settings.currentVersion;
        offer.date = manifest.pubDate;
        offer.body = manifest.notes;
        done({{}, offer});
    });
}

void Updater::download(int rid, ProgressEvent progress, Done done)
{
    auto handle = m_handles.find(rid);
    if (handle == m_handles.end())
        return done(QStringLiteral("no update with handle %1").arg(rid));
    if (handle->download && !handle->download->ended)
        return done(QStringLiteral("the update is already downloading"));
    if (handle->installing)
        return done(QStringLiteral("the update is being installed"));

    auto key = Minisign::parsePublicKey(m_settings.publicKey);
    if (const QString* error = std::get_if<QString>(&key))
        return done(*error);
    auto signature = Minisign::parseSignature(handle->manifest.signature);
    if (const QString* error = std::get_if<QString>(&signature))
        return done(*error);

    handle->staged.clear();
    auto d = std::make_shared<Download>();
    d->key = std::get<Minisign::PublicKey>(key);
    d->signature = std::get<Minisign::Signature>(signature);
    d->version = handle->manifest.version;
    d->progress = std::move(progress);
    d->done = std::move(done);
    handle->download = d;
    const QString kept = UpdateInstaller::keptPath(m_settings.executable, d->version);
    if (!m_settings.executable.isEmpty() && QFileInfo::exists(kept))
        return useKept(rid, d, kept);
    transfer(rid, d);
}

void Updater::useKept(int rid, const std::shared_ptr<Download>& d, const QString& kept)
{
    // The file waited on disk since an earlier run: it is trusted only after the same checks as a fresh download,
    // against the signature of the manifest read now. Hashing it is work for a worker thread.
    m_workers.start([this, rid, d, kept, key = d->key, signature = d->signature, version = d->version,
                     platform = m_settings.platform] {
        std::optional<QString> error = Minisign::verifyFile(kept, key, signature);
        if (!error)
            error = Minisign::checkReleaseComment(signature.trustedComment, version, platform);
        if (!error)
            error = UpdateInstaller::checkExecutableImage(kept);
        const qint64 size = QFileInfo(kept).size();
        QMetaObject::invokeMethod(this, [this, rid, d, kept, error, size] {
            auto h = m_handles.find(rid);
            if (d->ended || h == m_handles.end() || h->download != d)
                return; // closed meanwhile
            if (error) {
                // Damaged or replaced while it waited: fetch it again.
                QFile::remove(kept);
                return transfer(rid, d);
            }
            d->ended = true;
            h->staged = kept;
            h->download.reset();
            d->progress(QStringLiteral("Started"), QJsonObject{{QStringLiteral("contentLength"), size}});
            d->progress(QStringLiteral("Progress"), QJsonObject{{QStringLiteral("chunkLength"), size}});
            d->progress(QStringLiteral("Finished"), QJsonValue());
            d->done(std::nullopt);
        });
    });
}

void Updater::transfer(int rid, const std::shared_ptr<Download>& d)
{
    auto handle = m_handles.find(rid);
    d->verifier = std::make_unique<Minisign::Verifier>();
    d->file = std::make_unique<QFile>(UpdateInstaller::stagingPath(m_settings.executable, rid));
    if (!d->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        d->ended = true;
        handle->download.reset();
        return d->done(QStringLiteral("could not write beside the program: %1").arg(d->file->errorString()));
    }

    QNetworkReply* reply = m_network->get(request(handle->manifest.url, m_settings.transferTimeoutMs));
    d->reply = reply;
    auto start = [d, reply] {
        if (d->started || d->ended)
            return;
        d->started = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        d->progress(QStringLiteral("Started"),
                    QJsonObject{{QStringLiteral("contentLength"),
                                 length.isValid() ? QJsonValue(length.toLongLong()) : QJsonValue()}});
    };
    followSafeRedirects(reply, [this, rid, d](const QUrl& target) { failDownload(rid, d, redirectRefused(target)); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, rid, d, reply, start] {
        if (d->ended)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200) {
            // A payload announced larger than the limit is refused before any of it is written.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > m_settings.maxDownloadBytes)
                return failDownload(rid, d,
                                    QStringLiteral("the update is larger than %1 bytes").arg(m_settings.maxDownloadBytes));
            start();
        } else if (status != 0 && !reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
            failDownload(rid, d, QStringLiteral("the update server answered HTTP %1").arg(status));
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, rid, d, reply, start] {
        if (d->ended)
            return;
        start();
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        d->received += chunk.size();
        if (d->received > m_settings.maxDownloadBytes)
            return failDownload(rid, d, QStringLiteral("the update is larger than %1 bytes").arg(m_settings.maxDownloadBytes));
        if (d->file->write(chunk) != chunk.size())
            return failDownload(rid, d, QStringLiteral("could not write the update: %1").arg(d->file->errorString()));
        d->verifier->update(chunk);
        d->progress(QStringLiteral("Progress"), QJsonObject{{QStringLiteral("chunkLength"), chunk.size()}});
    });
    connect(reply, &QNetworkReply::finished, this, [this, rid, d, reply] {
        reply->deleteLater();
        if (d->ended)
            return;
        // Every abort of this side ends the download first, so a cancelled reply here was cut by the timeout.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return failDownload(rid, d,
                                QStringLiteral("the download failed: %1").arg(stalled(m_settings.transferTimeoutMs)));
        if (reply->error() != QNetworkReply::NoError)
            return failDownload(rid, d, QStringLiteral("the download failed: %1").arg(httpFailure(reply)));
        finishDownload(rid, d);
    });
}

void Updater::failDownload(int rid, const std::shared_ptr<Download>& d, const QString& error)
{
    if (d->ended)
        return;
    d->ended = true;
    if (d->reply && d->reply->isRunning())
        abortSoon(d->reply);
    if (d->file)
        d->file->remove();
    if (auto h = m_handles.find(rid); h != m_handles.end() && h->download == d)
        h->download.reset();
    d->done(error);
}

void Updater::finishDownload(int rid, const std::shared_ptr<Download>& d)
{
    if (!d->file->flush()) // a full disk may only show here
        return failDownload(rid, d, QStringLiteral("could not write the update: %1").arg(d->file->errorString()));
    d->file->close();
    if (d->file->error() != QFileDevice::NoError)
        return failDownload(rid, d, QStringLiteral("could not write the update: %1").arg(d->file->errorString()));
    if (const auto error = d->verifier->finish(d->key, d->signature))
        return failDownload(rid, d, *error);
    if (const auto error = Minisign::checkReleaseComment(d->signature.trustedComment, d->version, m_settings.platform))
        return failDownload(rid, d, *error);
    if (const auto error = UpdateInstaller::checkExecutableImage(d->file->fileName()))
        return failDownload(rid, d, *error);
    d->ended = true;
    auto h = m_handles.find(rid);
    if (h == m_handles.end()) {
        d->file->remove();
        return;
    }
    // Under its version's name, where a later run finds it.
    const QString kept = UpdateInstaller::keptPath(m_settings.executable, d->version);
    QFile::remove(kept);
    h->staged = d->file->rename(kept) ? kept : d->file->fileName();
    h->download.reset();
    d->progress(QStringLiteral("Finished"), QJsonValue());
    d->done(std::nullopt);
}

void Updater::install(int rid, Done done)
{
    auto handle = m_handles.find(rid);
    if (handle == m_handles.end())
        return done(QStringLiteral("no update with handle %1").arg(rid));
    if (handle->staged.isEmpty())
        return done(QStringLiteral("the update has not been downloaded"));
    if (handle->installing)
        return done(QStringLiteral("the update is already being installed"));
    auto key = Minisign::parsePublicKey(m_settings.publicKey);
    auto signature = Minisign::parseSignature(handle->manifest.signature);
    if (!std::holds_alternative<Minisign::PublicKey>(key) || !std::holds_alternative<Minisign::Signature>(signature))
        return done(QStringLiteral("the update's signature can no longer be read"));

    handle->installing = true;
    const QString staged = handle->staged;
    const QString executable = m_settings.executable;
    const QString version = handle->manifest.version;
    const QString platform = m_settings.platform;
    // The file sat on disk since the download; check it once more, then swap it in. Hashing a whole program is
    // work for a worker thread, not for the one that paints the windows.
    m_workers.start([this, rid, staged, executable, version, platform, key = std::get<Minisign::PublicKey>(key),
                     signature = std::get<Minisign::Signature>(signature), done = std::move(done)]() mutable {
        std::optional<QString> error = Minisign::verifyFile(staged, key, signature);
        if (!error)
            error = Minisign::checkReleaseComment(signature.trustedComment, version, platform);
        if (error)
            QFile::remove(staged);
        else
            error = UpdateInstaller::install(staged, executable, version);
        QMetaObject::invokeMethod(this, [this, rid, error, done = std::move(done)] {
            if (auto h = m_handles.find(rid); h != m_handles.end()) {
                h->installing = false;
                h->staged.clear();
            }
            done(error);
        });
    });
}

bool Updater::close(int rid)
{
    auto handle = m_handles.find(rid);
    if (handle == m_handles.end())
        return false;
    if (handle->installing)
        return true; // the install finishes; the handle goes with the process
    if (const auto d = handle->download)
        failDownload(rid, d, QStringLiteral("the download was cancelled"));
    handle = m_handles.find(rid);
    m_handles.erase(handle);
    return true;
}
