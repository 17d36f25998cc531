#include "platform/DetachedProcess.h"

#include <QProcess>

namespace DetachedProcess {

// Windows hands a child handles only when CreateProcess is asked to inherit them, which Qt does for a detached start
// only when a standard channel is redirected; these starts redirect none. (Not compiled by the Linux builds here.)
bool start(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

} // namespace DetachedProcess
