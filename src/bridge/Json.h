#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace Json {
/// Compact JSON text of any value, scalars included ("null" for null).
QString toText(const QJsonValue& value);
/// Parses any JSON text, scalars included; nullopt when it is not valid JSON.
std::optional<QJsonValue> parse(const QString& text);
} // namespace Json
