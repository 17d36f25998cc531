#include "app/ProcessCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/SyncHandler.h"

#include <QTimer>

namespace ProcessCommands {

void registerCommands(CommandRegistry& registry, std::function<void()> restart, std::function<void(int)> exit)
{
    // The reply goes out first; the process ends on the next turn of the event loop.
    registry.add(QStringLiteral("process|restart"), syncHandler([restart](const CommandCall&) {
                     QTimer::singleShot(0, restart);
                     return CommandReply::success();
                 }));
    registry.add(QStringLiteral("process|exit"), syncHandler([exit](const CommandCall& call) {
                     ArgReader args(call);
                     qint64 code = 0;
                     if (call.args.contains(QStringLiteral("code")) && !args.requireInt(QStringLiteral("code"), code))
                         return args.failure();
                     QTimer::singleShot(0, [exit, code] { exit(int(code)); });
                     return CommandReply::success();
                 }));
}

} // namespace ProcessCommands
