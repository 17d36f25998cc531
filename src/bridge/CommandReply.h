#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

/// The one answer every host command gets: a JSON value, or an error text the page receives as a string.
struct CommandReply
{
    bool ok = true;
    QJsonValue value;
    QString error;

    static CommandReply success(const QJsonValue& value = QJsonValue::Null) { return {true, value, {}}; }
    static CommandReply failure(const QString& error) { return {false, QJsonValue::Null, error}; }
};

/// One command call as the dispatcher sees it: the name, the label of the calling window and the arguments.
struct CommandCall
{
    QString command;
    QString windowLabel;
    QJsonObject args;
};

/// Delivers the reply of one call. Call it exactly once, from any thread; the bridge forwards it to the main
/// thread, after every event the same thread emitted before it.
using Responder = std::function<void(const CommandReply&)>;

/// A command handler. Synchronous handlers call the responder before returning; asynchronous ones keep it.
using CommandHandler = std::function<void(const CommandCall& call, Responder respond)>;
