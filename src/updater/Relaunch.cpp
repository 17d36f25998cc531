#include "updater/Relaunch.h"

#include "platform/DetachedProcess.h"
#include "updater/UpdateInstaller.h"

#include <cstdio>

bool Relaunch::start() const
{
    if (DetachedProcess::start(executable, arguments, workingDirectory))
        return true;
    std::fprintf(stderr, "[process] could not start the program again\n");
    const bool rolledBack = UpdateInstaller::rollBack(executable);
    if (rolledBack && DetachedProcess::start(executable, arguments, workingDirectory)) {
        std::fprintf(stderr, "[updater] the update could not be started; the previous version is back\n");
        std::fflush(stderr);
        return true;
    }
    std::fflush(stderr);
    return false;
}
