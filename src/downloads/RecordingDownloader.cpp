#include "downloads/RecordingDownloader.h"

#include "downloads/DownloadName.h"
#include "net/Origin.h"
#include "platform/FileSystem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// Progress reaches the page at most this often: a large file arrives in thousands of pieces.
constexpr qint64 kProgressIntervalMs = 200;
// How many "name (n).ext" are tried before giving up: a folder that full is not a name clash any more.
constexpr int kMaxNumber = 9999;

QString partialName(const QString& name)
{
    return name + QStringLiteral(".part");
}

bool isTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

struct RecordingDownloader::Job
{
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QFile> file; // the partial file, created by this job
    QString suggestedName;
    QString name;   // the chosen name, before any " (n)"
    int number = 0; // the " (n)" the partial file was reserved with
    QString fileName;
    Progress progress;
    Done done;
    std::optional<qint64> total;
    qint64 received = 0;
    QElapsedTimer sinceProgress;
    bool ended = false;
};

RecordingDownloader::RecordingDownloader(QDir directory, QStringList allowedOrigins, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_allowedOrigins(std::move(allowedOrigins))
    , m_network(new QNetworkAccessManager(this))
{
}

RecordingDownloader::~RecordingDownloader()
{
    // Quitting mid-download leaves nothing behind.
    for (const auto& job : std::as_const(m_jobs)) {
        job->ended = true;
        if (job->reply)
            job->reply->abort();
        if (job->file)
            job->file->remove();
    }
}

bool RecordingDownloader::isAllowedUrl(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Plain http only to this computer: the development service and the demo run there.
    const bool transport = url.scheme() == QLatin1String("https") ||
                           (url.scheme() == QLatin1String("http") && Origin::isLoopbackHost(url.host()));
    return transport && m_allowedOrigins.contains(Origin::ofHttpUrl(url));
}

void RecordingDownloader::download(const QUrl& url, const QString& suggestedName, Progress progress, Done done)
{
    if (!isAllowedUrl(url))
        return done(QStringLiteral("the recording address is not allowed: %1").arg(url.toDisplayString()), {});
    if (!m_directory.exists() && !m_directory.mkpath(QStringLiteral(".")))
        return done(QStringLiteral("the Downloads folder %1 cannot be created").arg(m_directory.path()), {});

    auto job = std::make_shared<Job>();
    job->suggestedName = suggestedName;
    job->progress = std::move(progress);
    job->done = std::move(done);
    m_jobs.append(job);

    QNetworkRequest request(url);
    request.setTransferTimeout(m_transferTimeoutMs);
    // Every hop of a redirect is held to the same origins as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    job->reply = reply;
    job->sinceProgress.start();

    connect(reply, &QNetworkReply::redirected, this, [this, job, reply](const QUrl& target) {
        if (job->ended)
            return;
        if (!isAllowedUrl(target))
            return fail(job, QStringLiteral("the recording address is not allowed: %1").arg(target.toDisplayString()));
        emit reply->redirectAllowed();
    });

    // The file is opened once the headers are in: its name and whether it is wanted at all come from them.
    auto open = [this, job, reply]() -> bool {
        if (job->file)
            return true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            fail(job, QStringLiteral("the service answered HTTP %1").arg(status));
            return false;
        }
        const QByteArray type = reply->rawHeader("Content-Type");
        if (DownloadName::extensionFor(type).isEmpty()) {
            fail(job, QStringLiteral("the recording is not audio or video (%1)")
                          .arg(type.isEmpty() ? QStringLiteral("no type") : QString::fromLatin1(type)));
            return false;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            job->total = length.toLongLong();
        if (job->total && *job->total > m_maxBytes) {
            fail(job, QStringLiteral("the recording is larger than %1 bytes").arg(m_maxBytes));
            return false;
        }
        const QString name =
            DownloadName::choose(reply->rawHeader("Content-Disposition"), job->suggestedName, type);
        if (const auto error = reserve(job, name)) {
            fail(job, *error);
            return false;
        }
        job->progress(0, job->total);
        return true;
    };

    connect(reply, &QNetworkReply::metaDataChanged, this, [job, reply, open] {
        if (job->ended)
            return;
        // A redirect's own headers: `redirected` decides whether it is followed.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() ||
            (status >= 300 && status < 400 && reply->hasRawHeader("Location")))
            return;
        if (status != 0)
            open();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, job, reply, open] {
        if (job->ended || !open())
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        job->received += chunk.size();
        if (job->received > m_maxBytes)
            return fail(job, QStringLiteral("the recording is larger than %1 bytes").arg(m_maxBytes));
        if (job->file->write(chunk) != chunk.size())
            return fail(job, QStringLiteral("could not write %1: %2").arg(job->fileName, job->file->errorString()));
        if (job->sinceProgress.elapsed() >= kProgressIntervalMs) {
            job->sinceProgress.restart();
            job->progress(job->received, job->total);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, job, reply, open] {
        reply->deleteLater();
        if (job->ended)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A redirect to a scheme the network stack does not speak (file:, ftp:) ends here without `redirected`:
            // refused in the same words as any address outside the rules.
            const QByteArray location = reply->rawHeader("Location");
            if (status >= 300 && status < 400 && !location.isEmpty()) {
                const QUrl target = reply->url().resolved(QUrl(QString::fromUtf8(location)));
                if (!isAllowedUrl(target))
                    return fail(job,
                                QStringLiteral("the recording address is not allowed: %1").arg(target.toDisplayString()));
            }
            return fail(job, status >= 400 ? QStringLiteral("the service answered HTTP %1").arg(status)
                                           : QStringLiteral("the download failed: %1").arg(reply->errorString()));
        }
        // Headers that never reached metaDataChanged (an empty body on some back-ends) are looked at here.
        if (!open())
            return;
        finish(job);
    });
}

std::optional<QString> RecordingDownloader::reserve(const std::shared_ptr<Job>& job, const QString& name)
{
    // The partial file is created exclusively: nothing that is already there, a symbolic link included, is ever
    // opened or written through. A name whose final or partial form is taken moves on to the next number.
    job->name = name;
    for (int n = 0; n <= kMaxNumber; ++n) {
        const QString candidate = DownloadName::numbered(name, n);
        if (isTaken(m_directory.filePath(candidate)))
            continue;
        auto file = std::make_unique<QFile>(m_directory.filePath(partialName(candidate)));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            job->file = std::move(file);
            job->number = n;
            job->fileName = candidate;
            return std::nullopt;
        }
        if (!isTaken(file->fileName()))
            return QStringLiteral("could not write to %1: %2").arg(m_directory.path(), file->errorString());
    }
    return QStringLiteral("could not find a free name for %1 in %2").arg(name, m_directory.path());
}

void RecordingDownloader::fail(const std::shared_ptr<Job>& job, const QString& error)
{
    if (job->ended)
        return;
    job->ended = true;
    if (job->reply) {
        // Its own signals are of no interest any more; aborting a reply that already failed must not fail twice.
        job->reply->disconnect(this);
        if (job->reply->isRunning())
            job->reply->abort();
        job->reply->deleteLater();
    }
    if (job->file)
        job->file->remove(); // the partial file this job created, never anything else
    job->file.reset();
    m_jobs.removeOne(job);
    job->done(error, {});
}

void RecordingDownloader::finish(const std::shared_ptr<Job>& job)
{
    // A body that stopped short of its announced length is a broken download, not a short file.
    if (job->total && job->received != *job->total)
        return fail(job, QStringLiteral("the download ended after %1 of %2 bytes").arg(job->received).arg(*job->total));
    if (!job->file->flush())
        return fail(job, QStringLiteral("could not save %1: %2").arg(job->fileName, job->file->errorString()));
    job->file->close();
    // Published without replacing: a file that took the name since the reservation keeps it, and this one takes
    // the next free number.
    const QString partial = job->file->fileName();
    for (int n = job->number; n <= kMaxNumber; ++n) {
        const QString candidate = DownloadName::numbered(job->name, n);
        QString error;
        switch (FileSystem::renameNoReplace(partial, m_directory.filePath(candidate), &error)) {
        case FileSystem::RenameResult::Renamed:
            job->fileName = candidate;
            job->file.reset();
            job->ended = true;
            m_jobs.removeOne(job);
            job->progress(job->received, job->total);
            Q_EMIT saved(m_directory.filePath(candidate));
            job->done(std::nullopt, {m_directory.filePath(candidate), candidate});
            return;
        case FileSystem::RenameResult::TargetExists:
            continue;
        case FileSystem::RenameResult::Failed:
            return fail(job, QStringLiteral("could not save %1: %2").arg(candidate, error));
        }
    }
    fail(job, QStringLiteral("could not find a free name for %1 in %2").arg(job->name, m_directory.path()));
}
