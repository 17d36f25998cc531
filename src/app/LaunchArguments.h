#pragma once

#include <QStringList>

/// The one command-line argument the host interprets itself.
namespace LaunchArguments {

inline constexpr const char* hidden = "--hidden";

/// True when an argument equals "--hidden" exactly (case-sensitive, the whole argument), wherever it stands.
bool startsHidden(const QStringList& arguments);

} // namespace LaunchArguments
