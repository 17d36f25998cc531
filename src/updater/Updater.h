#pragma once

#include "updater/UpdateManifest.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QFile;
namespace Minisign {
class Verifier;
}

/// What the updater works with: the build-time manifest URL and public key, the running program.
struct UpdaterSettings
{
    QString manifestUrl;
    QString publicKey;
    QString currentVersion;
    QString executable; // the running program's file, the one an install replaces
    QString platform = UpdateManifest::currentPlatform();
    qint64 maxDownloadBytes = qint64(512) << 20;
    int transferTimeoutMs = 30000; // no bytes for this long ends a check or a download
};

/// An update found by a check, known to the page by its handle `rid` until it is closed.
struct UpdateOffer
{
    int rid = 0;
    QString version;
    QString currentVersion;
    QString date;
    QString body;
};

/// Checks the manifest, downloads the payload beside the program while hashing it, checks its signature, and
/// installs it. A verified download stays beside the program until it is installed or another version is offered,
/// so an install put off to the next start verifies that file again instead of downloading it twice. Lives on the main thread; its network requests are asynchronous, and the second signature check
/// at install time runs on a worker thread.
class Updater : public QObject
{
    Q_OBJECT

public:
    struct CheckResult
    {
        QString error;                     // non-empty: the check failed
        std::optional<UpdateOffer> offer;  // none: up to date
    };
    using CheckDone = std::function<void(const CheckResult&)>;
    using Done = std::function<void(const std::optional<QString>& error)>;
    /// "Started" ({contentLength}), "Progress" ({chunkLength}) and "Finished" (null), in that order.
    using ProgressEvent = std::function<void(const QString& event, const QJsonValue& data)>;

    explicit Updater(UpdaterSettings settings, QObject* parent = nullptr);
    ~Updater() override;

    void check(CheckDone done);
    void download(int rid, ProgressEvent progress, Done done);
    void install(int rid, Done done);
    /// Forgets a handle: a running download stops and its file goes (a verified one stays for a later check of the
    /// same version). False for an unknown handle.
    bool close(int rid);

    const UpdaterSettings& settings() const { return m_settings; }

private:
    struct Download;
    struct Handle
    {
        UpdateManifest manifest;
        QString staged; // set once the payload is downloaded and verified
        std::shared_ptr<Download> download;
        bool installing = false;
    };

    void useKept(int rid, const std::shared_ptr<Download>& download, const QString& kept);
    void transfer(int rid, const std::shared_ptr<Download>& download);
    void finishDownload(int rid, const std::shared_ptr<Download>& download);
    void failDownload(int rid, const std::shared_ptr<Download>& download, const QString& error);

    UpdaterSettings m_settings;
    QNetworkAccessManager* m_network;
    QHash<int, Handle> m_handles;
    int m_nextRid = 1;
    QThreadPool m_workers;
};
