/*
 * Registers the page's update commands and turns each one into a call on the Updater, whose
 * asynchronous callbacks carry the reply back through the captured Responder. A check answers with
 * the offer's fields, or with an empty success when the program is up to date. Download, install
 * and the combined command first refuse a package-managed program outright, then read the integer
 * handle "rid". Download progress reaches the page as events on the sink, tagged with the handle,
 * and the final reply comes only when the updater calls its done callback.
 */
#include "updater/UpdaterCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/EventSink.h"
#include "bridge/SyncHandler.h"
#include "updater/Updater.h"

#include <QJsonObject>

namespace UpdaterCommands {

namespace {

// Reads the required argument "rid"; on false the caller replies with args.failure(), the reader's
// own description of what was wrong.
bool readRid(ArgReader& args, int& rid)
{
    qint64 value = 0;
    if (!args.requireInt(QStringLiteral("rid"), value))
        return false;
    rid = int(value);
    return true;
}

// Each Started, Progress or Finished call becomes one downloadEvent carrying the handle, so the
// page can tell concurrent downloads apart. The sink is captured by reference and must outlive
// every download.
Updater::ProgressEvent progressTo(EventSink& events, int rid)
{
    return [&events, rid](const QString& event, const QJsonValue& data) {
        events.emitEvent(QString::fromLatin1(downloadEvent),
                         QJsonObject{{QStringLiteral("rid"), rid}, {QStringLiteral("event"), event},
                                     {QStringLiteral("data"), data}});
    };
}

// An error becomes a failure with its text; no error becomes a bare success, which the page sees
// as null.
CommandReply replyOf(const std::optional<QString>& error)
{
    return error ? CommandReply::failure(*error) : CommandReply::success();
}

} // namespace

void registerCommands(CommandRegistry& registry, Updater& updater, EventSink& events, InstallKind installKind)
{
    // A package manager owns a package-managed program's files: nothing here may download over or replace them.
    const bool packageManaged = installKind == InstallKind::PackageManaged;
    // installKind is captured by value so the reply can still name it when the asynchronous check
    // completes.
    registry.add(QStringLiteral("updater|check"), [&updater, installKind](const CommandCall&, Responder respond) {
        updater.check([respond, installKind](const Updater::CheckResult& result) {
            // An error wins over any offer; no error and no offer means up to date.
            if (!result.error.isEmpty())
                return respond(CommandReply::failure(result.error));
            if (!result.offer)
                return respond(CommandReply::success());
            const UpdateOffer& o = *result.offer;
            // An empty date or body goes out as JSON null rather than as an empty string.
            respond(CommandReply::success(QJsonObject{
                {QStringLiteral("rid"), o.rid},
                {QStringLiteral("version"), o.version},
                {QStringLiteral("currentVersion"), o.currentVersion},
                {QStringLiteral("date"), o.date.isEmpty() ? QJsonValue() : QJsonValue(o.date)},
                {QStringLiteral("body"), o.body.isEmpty() ? QJsonValue() : QJsonValue(o.body)},
                {QStringLiteral("installKind"), InstallKinds::name(installKind)},
            }));
        });
    });

    registry.add(QStringLiteral("updater|download"), [&updater, &events, packageManaged](const CommandCall& call,
                                                                                          Responder respond) {
        // Refused before the arguments are read, so a package-managed program gets the refusal
        // even when rid is missing.
        if (packageManaged)
            return respond(CommandReply::failure(InstallKinds::refusal()));
        ArgReader args(call);
        int rid = 0;
        if (!readRid(args, rid))
            return respond(args.failure());
        updater.download(rid, progressTo(events, rid),
                         [respond](const std::optional<QString>& error) { respond(replyOf(error)); });
    });

    registry.add(QStringLiteral("updater|install"), [&updater, packageManaged](const CommandCall& call,
                                                                                Responder respond) {
        if (packageManaged)
            return respond(CommandReply::failure(InstallKinds::refusal()));
        ArgReader args(call);
        int rid = 0;
        if (!readRid(args, rid))
            return respond(args.failure());
        updater.install(rid, [respond](const std::optional<QString>& error) { respond(replyOf(error)); });
    });

    registry.add(QStringLiteral("updater|download_and_install"),
                 [&updater, &events, packageManaged](const CommandCall& call, Responder respond) {
                     if (packageManaged)
                         return respond(CommandReply::failure(InstallKinds::refusal()));
                     ArgReader args(call);
                     int rid = 0;
                     if (!readRid(args, rid))
                         return respond(args.failure());
                     // The install starts only inside the download's done callback, and only when
                     // that callback reports no error. A download error becomes the reply itself,
                     // and install is never called. updater is captured by reference there, so it
                     // must still exist when the download ends.
                     updater.download(rid, progressTo(events, rid),
                                      [&updater, rid, respond](const std::optional<QString>& error) {
                                          if (error)
                                              return respond(CommandReply::failure(*error));
                                          updater.install(rid, [respond](const std::optional<QString>& e) {
                                              respond(replyOf(e));
                                          });
                                      });
                 });

    registry.add(QStringLiteral("resources|close"), syncHandler([&updater](const CommandCall& call) {
                     ArgReader args(call);
                     int rid = 0;
                     if (!readRid(args, rid))
                         return args.failure();
                     // An unknown handle becomes a failure naming it, e.g. "resource id 7 is
                     // invalid" for rid 7.
                     if (!updater.close(rid))
                         return CommandReply::failure(QStringLiteral("resource id %1 is invalid").arg(rid));
                     return CommandReply::success();
                 }));
}

} // namespace UpdaterCommands
