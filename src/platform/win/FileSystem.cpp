#include "platform/FileSystem.h"

#include <QDir>

#include <windows.h>

namespace FileSystem {

RenameResult renameNoReplace(const QString& from, const QString& to, QString* error)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails when anything is at the target.
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (::MoveFileExW(source.c_str(), target.c_str(), 0))
        return RenameResult::Renamed;
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return RenameResult::TargetExists;
    if (error)
        *error = QStringLiteral("Windows error %1").arg(code);
    return RenameResult::Failed;
}

qsizetype fileNameLength(const QString& name)
{
    return name.size();
}

} // namespace FileSystem
