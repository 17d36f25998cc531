#include "app/LaunchArguments.h"

namespace LaunchArguments {

bool startsHidden(const QStringList& arguments)
{
    return arguments.contains(QLatin1String(hidden));
}

} // namespace LaunchArguments
