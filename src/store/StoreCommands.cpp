#include "store/StoreCommands.h"

#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"
#include "bridge/SyncHandler.h"
#include "store/KeyValueStore.h"
#include "store/StoreFile.h"

#include <QJsonArray>

namespace StoreCommands {

namespace {

using Operation = std::function<CommandReply(StoreFile& file, ArgReader& args)>;

// Decodes `path`, opens that store and runs the operation on it.
CommandHandler onFile(KeyValueStore& store, Operation operation)
{
    return syncHandler([&store, operation = std::move(operation)](const CommandCall& call) {
        ArgReader args(call);
        QString path;
        if (!args.requireString(QStringLiteral("path"), path))
            return args.failure();
        QString error;
        StoreFile* file = store.file(path, &error);
        if (!file)
            return CommandReply::failure(error);
        return operation(*file, args);
    });
}

QString key(ArgReader& args)
{
    QString k;
    args.requireString(QStringLiteral("key"), k);
    return k;
}

} // namespace

void registerCommands(CommandRegistry& registry, KeyValueStore& store)
{
    const auto add = [&](const char* operation, Operation op) {
        registry.add(QStringLiteral("store|") + QLatin1String(operation), onFile(store, std::move(op)));
    };

    add("get", [](StoreFile& file, ArgReader& args) {
        const QString k = key(args);
        if (args.failed())
            return args.failure();
        const QJsonValue value = file.get(k);
        return CommandReply::success(value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
    });
    add("set", [](StoreFile& file, ArgReader& args) {
        const QString k = key(args);
        QJsonValue value;
        if (args.failed() || !args.requireValue(QStringLiteral("value"), value))
            return args.failure();
        file.set(k, value);
        return CommandReply::success();
    });
    add("has", [](StoreFile& file, ArgReader& args) {
        const QString k = key(args);
        if (args.failed())
            return args.failure();
        return CommandReply::success(file.has(k));
    });
    add("delete", [](StoreFile& file, ArgReader& args) {
        const QString k = key(args);
        if (args.failed())
            return args.failure();
        return CommandReply::success(file.remove(k));
    });
    add("keys", [](StoreFile& file, ArgReader&) {
        return CommandReply::success(QJsonArray::fromStringList(file.contents().keys()));
    });
    add("values", [](StoreFile& file, ArgReader&) {
        QJsonArray values;
        const QJsonObject contents = file.contents();
        for (auto it = contents.begin(); it != contents.end(); ++it)
            values.append(it.value());
        return CommandReply::success(values);
    });
    add("entries", [](StoreFile& file, ArgReader&) {
        QJsonArray entries;
        const QJsonObject contents = file.contents();
        for (auto it = contents.begin(); it != contents.end(); ++it)
            entries.append(QJsonArray{it.key(), it.value()});
        return CommandReply::success(entries);
    });
    add("length", [](StoreFile& file, ArgReader&) { return CommandReply::success(file.contents().size()); });
    const Operation clear = [](StoreFile& file, ArgReader&) {
        file.clear();
        return CommandReply::success();
    };
    add("clear", clear);
    // The stores have no defaults, so a reset empties the store like clear.
    add("reset", clear);
    add("save", [](StoreFile& file, ArgReader&) {
        if (const auto error = file.save())
            return CommandReply::failure(*error);
        return CommandReply::success();
    });
    add("reload", [](StoreFile& file, ArgReader&) {
        file.reload();
        return CommandReply::success();
    });
}

} // namespace StoreCommands
