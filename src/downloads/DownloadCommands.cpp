#include "downloads/DownloadCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/EventSink.h"
#include "downloads/RecordingDownloader.h"

#include <QJsonObject>

namespace DownloadCommands {

void registerCommands(CommandRegistry& registry, RecordingDownloader& downloader, EventSink& events)
{
    registry.add(QStringLiteral("download_recording"), [&downloader, &events](const CommandCall& call, Responder respond) {
        ArgReader args(call);
        QString url;
        QString fileName;
        QString downloadId;
        if (!(args.requireString(QStringLiteral("url"), url) && args.requireString(QStringLiteral("fileName"), fileName) &&
              args.requireString(QStringLiteral("downloadId"), downloadId)))
            return respond(args.failure());
        downloader.download(
            QUrl(url, QUrl::StrictMode), fileName,
            [&events, downloadId](qint64 received, std::optional<qint64> total) {
                events.emitEvent(QString::fromLatin1(progressEvent),
                                 QJsonObject{{QStringLiteral("downloadId"), downloadId},
                                             {QStringLiteral("received"), received},
                                             {QStringLiteral("total"), total ? QJsonValue(*total) : QJsonValue()}});
            },
            [respond](const std::optional<QString>& error, const RecordingDownloader::Saved& saved) {
                if (error)
                    return respond(CommandReply::failure(*error));
                respond(CommandReply::success(QJsonObject{{QStringLiteral("path"), saved.path},
                                                          {QStringLiteral("fileName"), saved.fileName}}));
            });
    });
}

} // namespace DownloadCommands
