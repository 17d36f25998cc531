#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The browser's request line as the sign-in listener reads it.
namespace RequestLine {

/// Reading stops after this many bytes without a line feed; such a request line counts as unreadable.
inline constexpr qsizetype maxBytes = 1 << 20;

/// The first line of `received`: the bytes before the first LF (all of them without one), minus one CR directly
/// before the LF. Empty when those bytes are not valid UTF-8.
QString firstLine(const QByteArray& received);

/// The second of the line's parts split at runs of white space (every Unicode white-space character), or nullopt
/// when there are fewer than two parts.
std::optional<QString> target(const QString& line);

/// The request target of a sign-in callback, or nullopt when `received` is not one: the request line must be
/// complete (ended by LF), valid UTF-8, of the method GET, and its target's query must carry non-empty
/// "device_token" and "user_id". Anything else is some other program talking to the port, or a request cut off.
std::optional<QString> callbackTarget(const QByteArray& received);

} // namespace RequestLine
