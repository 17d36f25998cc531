#pragma once

#include <QString>
#include <QStringList>

/// How to start the program again after this process has ended: the program file (the new one after an
/// update) with the arguments of this start.
struct Relaunch
{
    QString executable;
    QStringList arguments;
    QString workingDirectory;

    /// Starts it detached. When the file cannot be started at all and an update has just put it there, the
    /// previous program is put back and started instead. False when nothing could be started.
    bool start() const;
};
