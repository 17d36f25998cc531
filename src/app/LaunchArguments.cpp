#include "app/LaunchArguments.h"

namespace LaunchArguments {

bool startsHidden(const QStringList& arguments)
{
    return arguments.contains(QLatin1String(hidden));
}

std::optional<QString> immediateAnswer(const QStringList& arguments, const QString& programVersion)
{
    // Only the first argument counts: a deep link followed by "--version" is still a start (a browser never adds
    // options, but a link's own text must not turn a start into a silent exit).
    if (arguments.size() < 2)
        return std::nullopt;
    const QString& first = arguments.at(1);
    if (first == QLatin1String(version))
        return QStringLiteral("halvern %1\n").arg(programVersion);
    if (first == QLatin1String(help) || first == QLatin1String("-h"))
        return QStringLiteral("Usage: halvern [--hidden] [halvern://live/<meeting>...]\n"
                              "       halvern --version | --help\n"
                              "\n"
                              "Starts Halvern in the tray, or shows the running one. A halvern://live/<meeting> link\n"
                              "opens that meeting; --hidden starts without showing the main window (the login item\n"
                              "uses it). See halvern(1).\n");
    return std::nullopt;
}

} // namespace LaunchArguments
