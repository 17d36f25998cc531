#include "updater/InstallKind.h"

#include <QDir>
#include <QFileInfo>

namespace InstallKinds {

InstallKind of(const QString& executable)
{
    // The package says so itself rather than the program guessing from its path: a package may install elsewhere
    // than /usr, and a tarball unpacked under /usr/local is still the user's to update.
    const QDir programDir = QFileInfo(executable).absoluteDir();
    return QFileInfo::exists(programDir.filePath(QString::fromLatin1(packageMarker))) ? InstallKind::PackageManaged
                                                                                       : InstallKind::SelfUpdating;
}

QString name(InstallKind kind)
{
    return kind == InstallKind::PackageManaged ? QStringLiteral("package") : QStringLiteral("self");
}

QString startLine(InstallKind kind)
{
    return kind == InstallKind::PackageManaged
               ? QStringLiteral("[updater] installed by the package manager: new versions come from it; the program "
                                "only says when one is out")
               : QStringLiteral("[updater] a self-updating install: new versions are downloaded and installed here");
}

QString refusal()
{
    return QStringLiteral("this program is installed by the package manager: install the new version with it");
}

} // namespace InstallKinds
