#pragma once

#include <QString>

#include <optional>

/// Puts a verified update in place of the program and takes it back when the new program does not start.
///
/// The new executable is written beside the current one (same directory, so the same file system) and renamed
/// over it: the rename is atomic, so the path always holds a whole program, the old one or the new one. The old
/// program is kept as ".<name>.previous" with a marker ".<name>.update.json" until the new one has proved itself;
/// a new program that got past set-up but never proved itself is replaced by the previous one at the next start.
/// A start that ended before set-up (a logout or a kill while the program was still starting) is not counted.
namespace UpdateInstaller {

/// Where a download for the executable is staged: ".<name>-update-<id>.part" beside it.
QString stagingPath(const QString& executable, int id);
/// Where a verified download waits for its install, across restarts: ".<name>-update-<version>.verified".
QString keptPath(const QString& executable, const QString& version);
/// Staged downloads left by a program that ended while downloading (verified downloads stay).
void removeStaleStaging(const QString& executable);
/// Verified downloads of any version but `version` (all of them when it is empty): nothing will install them.
void removeKeptExcept(const QString& executable, const QString& version);
QString previousPath(const QString& executable);
QString markerPath(const QString& executable);
/// Where Windows parks the replaced program during an install (".<name>.replaced"); removed at the next start.
QString asidePath(const QString& executable);

/// Whether the file is a program this system can run (an ELF image here); the error text says why not.
std::optional<QString> checkExecutableImage(const QString& path);

/// Replaces `executable` by `staged` (already verified by the caller), remembering the current program for a
/// roll-back. `version` is the version the new program reports. Answers the error text on failure; the
/// executable is then unchanged.
std::optional<QString> install(const QString& staged, const QString& executable, const QString& version);

enum class StartOutcome
{
    Normal,
    FirstStartOfUpdate, // countStart() once past set-up, confirmStarted() once it has run
    RolledBack,         // the previous program is back in place: start it and end
};

/// Called once per start by the instance that owns the single-instance lock.
StartOutcome atStart(const QString& executable, const QString& runningVersion);
/// The updated program got past set-up (windows and tray up): from now on, a start that never confirms counts as
/// a failed one.
void countStart(const QString& executable);
/// The updated program has run: the previous one and the marker go.
void confirmStarted(const QString& executable);
/// Puts the previous program back now (the new one could not even be started). False when there is none.
bool rollBack(const QString& executable);

} // namespace UpdateInstaller
