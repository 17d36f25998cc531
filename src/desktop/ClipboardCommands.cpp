#include "desktop/ClipboardCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/SyncHandler.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ClipboardCommands {

void registerCommands(CommandRegistry& registry)
{
    registry.add(QStringLiteral("clipboard|write_text"), syncHandler([](const CommandCall& call) {
                     ArgReader args(call);
                     QString text;
                     if (!args.requireString(QStringLiteral("text"), text))
                         return args.failure();
                     QClipboard* clipboard = QGuiApplication::clipboard();
                     if (!clipboard)
                         return CommandReply::failure(QStringLiteral("no clipboard"));
                     clipboard->setText(text, QClipboard::Clipboard);
                     return CommandReply::success();
                 }));
}

} // namespace ClipboardCommands
