#pragma once

#include "bridge/CommandReply.h"

#include <optional>

/// Decodes the arguments of one command call and builds the argument error texts the page relies on:
///   "invalid args `<arg>` for command `<cmd>`: <detail>"
/// where a missing required key has the detail "command <cmd> missing required key <arg>".
/// Each read returns false on the first failure and keeps the error; later reads then fail too, so a handler can
/// chain them with && and answer error() once.
class ArgReader
{
public:
    explicit ArgReader(const CommandCall& call);

    bool requireString(const QString& key, QString& out);
    bool requireBool(const QString& key, bool& out);
    bool requireInt(const QString& key, qint64& out);
    bool requireValue(const QString& key, QJsonValue& out);
    /// Absent or null leaves `out` empty.
    bool optionalString(const QString& key, std::optional<QString>& out);
    bool optionalNumber(const QString& key, std::optional<double>& out);
    bool optionalBool(const QString& key, std::optional<bool>& out);

    /// The name of the command whose arguments these are.
    const QString& command() const { return m_call.command; }
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    CommandReply failure() const { return CommandReply::failure(m_error); }

    /// The argument error text for `key` with the given detail.
    static QString invalidArgs(const QString& command, const QString& key, const QString& detail);
    static QString missingKey(const QString& command, const QString& key);

private:
    enum class Kind
    {
        String,
        Bool,
        Integer,
        Number,
    };
    bool read(const QString& key, Kind kind, bool required, QJsonValue& out);
    static QString describe(const QJsonValue& value);

    const CommandCall& m_call;
    QString m_error;
};
