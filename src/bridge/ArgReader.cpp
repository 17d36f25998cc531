#include "bridge/ArgReader.h"

#include <cmath>

ArgReader::ArgReader(const CommandCall& call)
    : m_call(call)
{
}

QString ArgReader::invalidArgs(const QString& command, const QString& key, const QString& detail)
{
    return QStringLiteral("invalid args `%1` for command `%2`: %3").arg(key, command, detail);
}

QString ArgReader::missingKey(const QString& command, const QString& key)
{
    return invalidArgs(command, key, QStringLiteral("command %1 missing required key %2").arg(command, key));
}

QString ArgReader::describe(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean `%1`").arg(value.toBool() ? "true" : "false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::floor(d) == d && std::abs(d) < 9.0e15)
            return QStringLiteral("integer `%1`").arg(static_cast<qint64>(d));
        return QStringLiteral("floating point `%1`").arg(d);
    }
    case QJsonValue::String:
        return QStringLiteral("string \"%1\"").arg(value.toString());
    case QJsonValue::Array:
        return QStringLiteral("sequence");
    case QJsonValue::Object:
        return QStringLiteral("map");
    default:
        return QStringLiteral("unit value");
    }
}

bool ArgReader::read(const QString& key, Kind kind, bool required, QJsonValue& out)
{
    if (failed())
        return false;
    const auto it = m_call.args.constFind(key);
    const bool absent = it == m_call.args.constEnd() || it->isNull() || it->isUndefined();
    if (absent) {
        if (required) {
            // A present null for a required key is a wrong type, an absent key is a missing one.
            if (it != m_call.args.constEnd() && it->isNull()) {
                static const char* expected[] = {"a string", "a boolean", "i64", "f64"};
                m_error = invalidArgs(m_call.command, key,
                                      QStringLiteral("invalid type: null, expected %1").arg(expected[int(kind)]));
            } else {
                m_error = missingKey(m_call.command, key);
            }
            return false;
        }
        out = QJsonValue::Null;
        return true;
    }
    const QJsonValue v = *it;
    bool okType = false;
    QString expected;
    switch (kind) {
    case Kind::String:
        okType = v.isString();
        expected = QStringLiteral("a string");
        break;
    case Kind::Bool:
        okType = v.isBool();
        expected = QStringLiteral("a boolean");
        break;
    case Kind::Integer:
        okType = v.isDouble() && std::floor(v.toDouble()) == v.toDouble();
        expected = QStringLiteral("i64");
        break;
    case Kind::Number:
        okType = v.isDouble();
        expected = QStringLiteral("f64");
        break;
    }
    if (!okType) {
        m_error = invalidArgs(m_call.command, key, QStringLiteral("invalid type: %1, expected %2").arg(describe(v), expected));
        return false;
    }
    out = v;
    return true;
}

bool ArgReader::requireString(const QString& key, QString& out)
{
    QJsonValue v;
    if (!read(key, Kind::String, true, v))
        return false;
    out = v.toString();
    return true;
}

bool ArgReader::requireBool(const QString& key, bool& out)
{
    QJsonValue v;
    if (!read(key, Kind::Bool, true, v))
        return false;
    out = v.toBool();
    return true;
}

bool ArgReader::requireInt(const QString& key, qint64& out)
{
    QJsonValue v;
    if (!read(key, Kind::Integer, true, v))
        return false;
    out = static_cast<qint64>(v.toDouble());
    return true;
}

bool ArgReader::requireValue(const QString& key, QJsonValue& out)
{
    if (failed())
        return false;
    const auto it = m_call.args.constFind(key);
    if (it == m_call.args.constEnd()) {
        m_error = missingKey(m_call.command, key);
        return false;
    }
    out = *it;
    return true;
}

bool ArgReader::optionalString(const QString& key, std::optional<QString>& out)
{
    QJsonValue v;
    if (!read(key, Kind::String, false, v))
        return false;
    out = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
    return true;
}

bool ArgReader::optionalNumber(const QString& key, std::optional<double>& out)
{
    QJsonValue v;
    if (!read(key, Kind::Number, false, v))
        return false;
    out = v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
    return true;
}

bool ArgReader::optionalBool(const QString& key, std::optional<bool>& out)
{
    QJsonValue v;
    if (!read(key, Kind::Bool, false, v))
        return false;
    out = v.isNull() ? std::nullopt : std::optional<bool>(v.toBool());
    return true;
}
