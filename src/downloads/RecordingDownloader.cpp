#include "downloads/RecordingDownloader.h"

#include "downloads/DownloadName.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>

namespace {

// Progress reaches the page at most this often: a large file arrives in thousands of pieces.
constexpr qint64 kProgressIntervalMs = 200;

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

struct RecordingDownloader::Job
{
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QSaveFile> file;
    QString suggestedName;
    QString fileName;
    Progress progress;
    Done done;
    std::optional<qint64> total;
    qint64 received = 0;
    QElapsedTimer sinceProgress;
    bool ended = false;
};

RecordingDownloader::RecordingDownloader(QDir directory, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_network(new QNetworkAccessManager(this))
{
}

RecordingDownloader::~RecordingDownloader()
{
    // Quitting mid-download leaves nothing behind: the temporary file goes with its QSaveFile.
    for (const auto& job : std::as_const(m_jobs)) {
        job->ended = true;
        if (job->reply)
            job->reply->abort();
        if (job->file)
            job->file->cancelWriting();
    }
}

bool RecordingDownloader::isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http only to this computer: the development service and the demo run there.
    return url.scheme() == QLatin1String("http") && isLoopback(url.host());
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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    job->reply = reply;
    job->sinceProgress.start();

    // The file is opened once the headers are in: its name may come from them.
    auto open = [this, job, reply]() -> bool {
        if (job->file)
            return true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            fail(job, QStringLiteral("the service answered HTTP %1").arg(status));
            return false;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            job->total = length.toLongLong();
        job->fileName = DownloadName::unusedIn(
            m_directory, DownloadName::choose(reply->rawHeader("Content-Disposition"), job->suggestedName,
                                              reply->rawHeader("Content-Type")));
        job->file = std::make_unique<QSaveFile>(m_directory.filePath(job->fileName));
        if (!job->file->open(QIODevice::WriteOnly)) {
            fail(job, QStringLiteral("could not write to %1: %2").arg(m_directory.path(), job->file->errorString()));
            return false;
        }
        job->progress(0, job->total);
        return true;
    };

    connect(reply, &QNetworkReply::metaDataChanged, this, [job, reply, open] {
        if (job->ended || reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
            return;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            open();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, job, reply, open] {
        if (job->ended || !open())
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (job->file->write(chunk) != chunk.size())
            return fail(job, QStringLiteral("could not write %1: %2").arg(job->fileName, job->file->errorString()));
        job->received += chunk.size();
        if (job->sinceProgress.elapsed() >= kProgressIntervalMs) {
            job->sinceProgress.restart();
            job->progress(job->received, job->total);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, job, reply] {
        reply->deleteLater();
        if (job->ended)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            return fail(job, status >= 400 ? QStringLiteral("the service answered HTTP %1").arg(status)
                                           : QStringLiteral("the download failed: %1").arg(reply->errorString()));
        }
        finish(job);
    });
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
        job->file->cancelWriting();
    job->file.reset();
    m_jobs.removeOne(job);
    job->done(error, {});
}

void RecordingDownloader::finish(const std::shared_ptr<Job>& job)
{
    // A body that stopped short of its announced length is a broken download, not a short file.
    if (job->total && job->received != *job->total)
        return fail(job, QStringLiteral("the download ended after %1 of %2 bytes").arg(job->received).arg(*job->total));
    if (!job->file) {
        // Headers that never reached metaDataChanged (an empty body on some back-ends) still make a file.
        job->fileName = DownloadName::unusedIn(m_directory, DownloadName::choose({}, job->suggestedName, {}));
        job->file = std::make_unique<QSaveFile>(m_directory.filePath(job->fileName));
        if (!job->file->open(QIODevice::WriteOnly))
            return fail(job, QStringLiteral("could not write to %1: %2").arg(m_directory.path(), job->file->errorString()));
    }
    if (!job->file->commit())
        return fail(job, QStringLiteral("could not save %1: %2").arg(job->fileName, job->file->errorString()));
    job->ended = true;
    m_jobs.removeOne(job);
    job->progress(job->received, job->total);
    job->done(std::nullopt, {m_directory.filePath(job->fileName), job->fileName});
}
