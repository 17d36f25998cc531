#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

/// Saves a recording from the service into a folder (the user's Downloads folder in the program).
///
/// Only audio or video is saved (the name always ends in its media extension), at most kMaxBytes, and only from the
/// origins the downloader is given (the service's, and the storage origins the service's recordings live on),
/// redirects included. The body is written to "<name>.part", created exclusively (a file or a symbolic link already
/// there, dangling or not, is never opened), and published under its final name only once it is whole, with a
/// rename that never replaces anything: when the name was taken meanwhile, the next free "name (n).ext" is used.
/// Two downloads of recordings with the same title therefore never overwrite each other or anything else.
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

    /// The largest recording saved: 2 GiB, about three hours of 720p video or twenty of WAV speech.
    static constexpr qint64 kMaxBytes = qint64(2) << 30;

    /// `allowedOrigins`: "scheme://host[:port]" origins recordings may come from.
    RecordingDownloader(QDir directory, QStringList allowedOrigins, QObject* parent = nullptr);
    ~RecordingDownloader() override;

    /// Downloads `url` (https, or http to this computer only, from an allowed origin). The file is named after the
    /// server's Content-Disposition, else `suggestedName`, sanitised and never replacing an existing file.
    void download(const QUrl& url, const QString& suggestedName, Progress progress, Done done);

    /// Inactivity limit of one download; tests shorten it.
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    /// Size limit of one download; tests lower it.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    /// https, or http to this computer only, and from one of the allowed origins.
    bool isAllowedUrl(const QUrl& url) const;

Q_SIGNALS:
    /// A recording was saved at `path` (just before the download's Done).
    void saved(const QString& path);

private:
    struct Job;
    void fail(const std::shared_ptr<Job>& job, const QString& error);
    void finish(const std::shared_ptr<Job>& job);
    std::optional<QString> reserve(const std::shared_ptr<Job>& job, const QString& name);

    QDir m_directory;
    QStringList m_allowedOrigins;
    qint64 m_maxBytes = kMaxBytes;
    QNetworkAccessManager* m_network;
    int m_transferTimeoutMs = 60'000;
    QList<std::shared_ptr<Job>> m_jobs;
};
