#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

/// Saves a recording from the service into a folder (the user's Downloads folder in the program). The file is
/// written under a temporary name beside its final one and renamed only once the whole body has arrived, so a
/// download that fails half-way leaves no partial file under the final name.
class RecordingDownloader : public QObject
{
    Q_OBJECT

public:
    struct Saved
    {
        QString path;
        QString fileName;
    };
    /// Bytes received so far and the announced total (absent without a Content-Length).
    using Progress = std::function<void(qint64 received, std::optional<qint64> total)>;
    /// Exactly once: an error text, or where the file was saved.
    using Done = std::function<void(const std::optional<QString>& error, const Saved& saved)>;

    explicit RecordingDownloader(QDir directory, QObject* parent = nullptr);
    ~RecordingDownloader() override;

    /// Downloads `url` (https, or http to this computer only). The file is named after the server's
    /// Content-Disposition, else `suggestedName`, sanitised and never replacing an existing file.
    void download(const QUrl& url, const QString& suggestedName, Progress progress, Done done);

    /// Inactivity limit of one download; tests shorten it.
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

    static bool isAllowedUrl(const QUrl& url);

private:
    struct Job;
    void fail(const std::shared_ptr<Job>& job, const QString& error);
    void finish(const std::shared_ptr<Job>& job);

    QDir m_directory;
    QNetworkAccessManager* m_network;
    int m_transferTimeoutMs = 60'000;
    QList<std::shared_ptr<Job>> m_jobs;
};
