#include "platform/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace FileSystem {

RenameResult renameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    if (errno == EEXIST)
        return RenameResult::TargetExists;
    // File systems without the flag (some network and FUSE ones) answer EINVAL: a hard link never replaces
    // anything either, and the partial name goes once the final one holds the file.
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return RenameResult::Renamed;
        }
        if (errno == EEXIST)
            return RenameResult::TargetExists;
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return RenameResult::Failed;
}

std::optional<QString> replaceExecutable(const QString& replacement, const QString& executable, const QString& aside)
{
    Q_UNUSED(aside) // a running program's file can be renamed over here
    if (::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(executable).constData()) == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

qsizetype fileNameLength(const QString& name)
{
    return QFile::encodeName(name).size();
}

} // namespace FileSystem
