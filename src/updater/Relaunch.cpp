#include "updater/Relaunch.h"

#include "updater/UpdateInstaller.h"

#include <QProcess>

#include <cstdio>

bool Relaunch::start() const
{
    if (QProcess::startDetached(executable, arguments, workingDirectory))
        return true;
    std::fprintf(stderr, "[process] could not start the program again\n");
    const bool rolledBack = UpdateInstaller::rollBack(executable);
    if (rolledBack && QProcess::startDetached(executable, arguments, workingDirectory)) {
        std::fprintf(stderr, "[updater] the update could not be started; the previous version is back\n");
        std::fflush(stderr);
        return true;
    }
    std::fflush(stderr);
    return false;
}
