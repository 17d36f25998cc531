#include "app/LaunchArguments.h"

namespace LaunchArguments {

bool startsHidden(const QStringList& arguments)
{
    // The walk starts at the program path and stops at the first match.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String(hidden))
            return true;
    }
    return false;
}

} // namespace LaunchArguments
