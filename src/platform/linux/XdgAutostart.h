#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The login item on Linux desktops: an XDG autostart entry "<config home>/autostart/com.halvern.app.desktop".
namespace XdgAutostart {

/// The entry file for the given config home ($XDG_CONFIG_HOME, or ~/.config).
QString entryPath(const QString& configHome);

/// The text of the entry that starts `programPath` with `arguments`.
QString entryText(const QString& programPath, const QStringList& arguments);

/// The Exec value: each argument quoted where the desktop entry rules require it, and escaped for a string value.
QString execLine(const QString& programPath, const QStringList& arguments);

/// Writes (or rewrites) the entry atomically. Answers the error text on failure.
std::optional<QString> write(const QString& configHome, const QString& programPath, const QStringList& arguments);

} // namespace XdgAutostart
