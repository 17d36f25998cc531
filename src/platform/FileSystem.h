#pragma once

#include <QString>

#include <optional>

/// File-system operations whose safe form differs per OS.
namespace FileSystem {

enum class RenameResult
{
    Renamed,
    TargetExists, // `to` exists (as anything, a dangling symbolic link included); nothing was changed
    Failed,
};

/// Renames `from` to `to` only when nothing is at `to`, in one step: a file another program put there in the
/// meantime is never replaced, and a symbolic link there is never followed. `error` says why on Failed.
RenameResult renameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

/// Puts `replacement` at `executable`, the program file this process may be running from, in one rename where the
/// system allows it: Linux renames over a running program (the process keeps its old file open). Windows refuses
/// to replace or delete a running executable but lets it be renamed, so it is first renamed aside to `aside`
/// (removed at a later start, see removeAside) and the new file moved in; if that second move fails, the old one
/// is moved back. nullopt on success, else why not; `executable` then holds the old program.
std::optional<QString> replaceExecutable(const QString& replacement, const QString& executable, const QString& aside);

/// The length of one file name as the file system limits it: bytes of the name's encoding on Linux (UTF-8 in
/// practice, so "Κλήση" is 10, not 5), UTF-16 units on Windows.
qsizetype fileNameLength(const QString& name);

/// The longest file name the file system takes, in fileNameLength() units (255 on the common ones).
constexpr qsizetype kMaxFileNameLength = 255;

} // namespace FileSystem
