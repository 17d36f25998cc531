#pragma once

#include <QString>

/// Who replaces the program when a new version comes out. A package manager's install (the Debian package) is
/// updated by that package manager: the program must not overwrite files the package manager owns, so it only says
/// that a new version exists. Anything else (a per-user tarball under the home directory, a build) updates itself.
enum class InstallKind {
    SelfUpdating,
    PackageManaged,
};

namespace InstallKinds {

/// The file a package installs to mark its program as package-managed, relative to the program's directory:
/// "/usr/bin/halvern" is package-managed when "/usr/share/halvern/package-managed" exists.
inline constexpr const char* packageMarker = "../share/halvern/package-managed";

/// The kind of the install whose program is the file `executable` (the running program's own path).
InstallKind of(const QString& executable);

/// The name the page knows the kind by: "package" or "self".
QString name(InstallKind kind);

/// The line the program writes to standard error at start, saying which kind it is.
QString startLine(InstallKind kind);

/// The refusal of a download or install in a package-managed program.
QString refusal();

} // namespace InstallKinds
