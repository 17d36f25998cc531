#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The command-line arguments the host interprets itself. Everything else that looks like a link is a deep link.
namespace LaunchArguments {

inline constexpr const char* hidden = "--hidden";
inline constexpr const char* version = "--version";
inline constexpr const char* help = "--help";

/// True when an argument equals "--hidden" exactly (case-sensitive, the whole argument), wherever it stands.
bool startsHidden(const QStringList& arguments);

/// What to print and exit with before anything starts, for "--version" ("halvern 1.2.3") and "--help" (the usage):
/// these need no display and never reach a running instance. Empty when the program should start normally.
/// `arguments` includes the program itself, as QCoreApplication::arguments() does.
std::optional<QString> immediateAnswer(const QStringList& arguments, const QString& programVersion);

} // namespace LaunchArguments
