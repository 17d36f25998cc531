#pragma once

#include <QString>
#include <QStringList>

/// Starts programs that outlive the request that started them: the browser for sign-in, the file manager, the
/// program itself after an update.
///
/// They get none of this process's open descriptors but standard input, output and error. The web engine, the
/// X connection and the profile's storage open theirs without close-on-exec, so a plain fork and exec would hand a
/// browser about ten of our sockets (the engine's IPC pairs, the remote-debugging socket when it is on) and the
/// web storage's open files, for as long as that browser runs.
namespace DetachedProcess {

/// Starts `program` with `arguments` in `workingDirectory` (ours when empty), detached from this process; false
/// when it could not be started.
bool start(const QString& program, const QStringList& arguments, const QString& workingDirectory = QString());

} // namespace DetachedProcess
