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

// Not compiled by this tree's Linux builds; written against the Win32 documentation of MoveFileExW.
std::optional<QString> replaceExecutable(const QString& replacement, const QString& executable, const QString& aside)
{
    const std::wstring source = QDir::toNativeSeparators(replacement).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(executable).toStdWString();
    const std::wstring parked = QDir::toNativeSeparators(aside).toStdWString();
    // A running executable cannot be replaced or deleted, but it can be renamed within its volume.
    ::DeleteFileW(parked.c_str()); // an earlier one that is no longer running
    if (!::MoveFileExW(target.c_str(), parked.c_str(), MOVEFILE_WRITE_THROUGH))
        return QStringLiteral("could not move the running program aside (Windows error %1)").arg(::GetLastError());
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return std::nullopt;
    const DWORD code = ::GetLastError();
    ::MoveFileExW(parked.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH); // the old program back in its place
    return QStringLiteral("Windows error %1").arg(code);
}

qsizetype fileNameLength(const QString& name)
{
    return name.size();
}

} // namespace FileSystem
