#include "secrets/SecretCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "secrets/SecretStore.h"

#include <QRegularExpression>

namespace {

bool readKey(ArgReader& args, QString& key, Responder& respond)
{
    if (!args.requireString(QStringLiteral("key"), key)) {
        respond(args.failure());
        return false;
    }
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._:-]{1,200}$"));
    if (!allowed.match(key).hasMatch()) {
        respond(CommandReply::failure(
            ArgReader::invalidArgs(args.command(), QStringLiteral("key"), QStringLiteral("not a valid secret name"))));
        return false;
    }
    return true;
}

CommandReply toReply(const SecretStore::Result& r, bool withValue)
{
    if (!r.ok)
        return CommandReply::failure(r.error);
    if (withValue && r.value)
        return CommandReply::success(*r.value);
    return CommandReply::success();
}

} // namespace

void registerSecretCommands(CommandRegistry& registry, SecretStore& store)
{
    registry.add(QStringLiteral("secrets|get"), [&store](const CommandCall& call, Responder respond) {
        ArgReader args(call);
        QString key;
        if (!readKey(args, key, respond))
            return;
        store.read(key, [respond](const SecretStore::Result& r) { respond(toReply(r, true)); });
    });
    registry.add(QStringLiteral("secrets|set"), [&store](const CommandCall& call, Responder respond) {
        ArgReader args(call);
        QString key;
        QString value;
        if (!readKey(args, key, respond))
            return;
        if (!args.requireString(QStringLiteral("value"), value))
            return respond(args.failure());
        store.write(key, value, [respond](const SecretStore::Result& r) { respond(toReply(r, false)); });
    });
    registry.add(QStringLiteral("secrets|delete"), [&store](const CommandCall& call, Responder respond) {
        ArgReader args(call);
        QString key;
        if (!readKey(args, key, respond))
            return;
        store.remove(key, [respond](const SecretStore::Result& r) { respond(toReply(r, false)); });
    });
}
