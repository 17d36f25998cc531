#include "platform/DetachedProcess.h"

#include <QDir>
#include <QFile>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;

namespace DetachedProcess {

// posix_spawn with a file-actions list that closes every descriptor above standard error in the child before it
// runs the program. QProcess::startDetached cannot do this on Qt 6.4 (it does not run a child process modifier for
// a detached start, and only 6.6 has the flag for it). The child gets its own session, so signals sent to ours (a
// terminal's Ctrl+C, a logout's hang-up) do not reach it, and a thread of its own reaps it when it ends.
bool start(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        words.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(QDir::toNativeSeparators(workingDirectory));

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    bool ready = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    if (ready && !directory.isEmpty())
        ready = posix_spawn_file_actions_addchdir_np(&actions, directory.constData()) == 0;
    // A fresh signal mask and default dispositions: ours (the termination signals the host handles) are no concern
    // of the child's.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ready = ready && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t pid = 0;
    const bool started = ready && posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (!started)
        return false;
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace DetachedProcess
