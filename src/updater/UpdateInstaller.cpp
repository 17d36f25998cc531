#include "updater/UpdateInstaller.h"

#include "platform/ExecutableImage.h"
#include "platform/FileSystem.h"
#include "store/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <filesystem>
#include <system_error>

namespace UpdateInstaller {

namespace {

QString besideExecutable(const QString& executable, const QString& suffix)
{
    const QFileInfo info(executable);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + suffix);
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString errorText(const std::error_code& error)
{
    return QString::fromStdString(error.message());
}

} // namespace

QString stagingPath(const QString& executable, int id)
{
    return besideExecutable(executable, QStringLiteral("-update-%1.part").arg(id));
}

QString keptPath(const QString& executable, const QString& version)
{
    return besideExecutable(executable, QStringLiteral("-update-%1.verified").arg(version));
}

QString previousPath(const QString& executable)
{
    return besideExecutable(executable, QStringLiteral(".previous"));
}

QString markerPath(const QString& executable)
{
    return besideExecutable(executable, QStringLiteral(".update.json"));
}

QString asidePath(const QString& executable)
{
    return besideExecutable(executable, QStringLiteral(".replaced"));
}

void removeStaleStaging(const QString& executable)
{
    const QFileInfo info(executable);
    const QString pattern = QLatin1Char('.') + info.fileName() + QStringLiteral("-update-*.part");
    QDir dir = info.dir();
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
        dir.remove(name);
    // Where Windows parks the program an update replaced; it could not go while that program ran.
    QFile::remove(asidePath(executable));
}

void removeKeptExcept(const QString& executable, const QString& version)
{
    const QFileInfo info(executable);
    const QString pattern = QLatin1Char('.') + info.fileName() + QStringLiteral("-update-*.verified");
    const QString keep = version.isEmpty() ? QString() : QFileInfo(keptPath(executable, version)).fileName();
    QDir dir = info.dir();
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
        if (name != keep)
            dir.remove(name);
}

std::optional<QString> checkExecutableImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("could not read the update: %1").arg(file.errorString());
    const QByteArray magic = ExecutableImage::magic();
    if (file.read(magic.size()) != magic)
        return QStringLiteral("the update is not a program for this system");
    return std::nullopt;
}

std::optional<QString> install(const QString& staged, const QString& executable, const QString& version)
{
    if (const auto error = checkExecutableImage(staged))
        return error;
    const QFileInfo current(executable);
    if (!current.exists())
        return QStringLiteral("the program is not at %1").arg(executable);
    // The new program gets the old one's permissions (it must stay executable for whoever could run the old one).
    if (!QFile::setPermissions(staged, QFile::permissions(executable) | QFile::ReadOwner | QFile::WriteOwner |
                                           QFile::ExeOwner))
        return QStringLiteral("could not make the update executable");

    // Keep the running program for a roll-back: a second name for the same file costs nothing; a copy is the
    // fallback on file systems without hard links.
    const QString previous = previousPath(executable);
    std::error_code error;
    std::filesystem::remove(fsPath(previous), error);
    std::filesystem::create_hard_link(fsPath(executable), fsPath(previous), error);
    if (error && !QFile::copy(executable, previous))
        return QStringLiteral("could not keep the current program for a roll-back: %1").arg(errorText(error));

    QJsonObject marker;
    marker.insert(QStringLiteral("version"), version);
    marker.insert(QStringLiteral("starts"), 0);
    if (const auto writeError = JsonFile::writeObject(markerPath(executable), marker)) {
        QFile::remove(previous);
        return QStringLiteral("could not record the update: %1").arg(*writeError);
    }

    if (const auto replaceError = FileSystem::replaceExecutable(staged, executable, asidePath(executable))) {
        QFile::remove(markerPath(executable));
        QFile::remove(previous);
        return QStringLiteral("could not replace the program: %1").arg(*replaceError);
    }
    return std::nullopt;
}

bool rollBack(const QString& executable)
{
    const QString previous = previousPath(executable);
    QFile::remove(markerPath(executable));
    if (!QFileInfo::exists(previous))
        return false;
    // The program taken back may be the one running (a start that found its update failed).
    return !FileSystem::replaceExecutable(previous, executable, asidePath(executable));
}

StartOutcome atStart(const QString& executable, const QString& runningVersion)
{
    const QString marker = markerPath(executable);
    if (!QFileInfo::exists(marker))
        return StartOutcome::Normal;
    const QJsonObject record = JsonFile::readObject(marker);
    // Not the program the marker speaks of (replaced by hand, or already rolled back): nothing to confirm.
    if (record.value(QStringLiteral("version")).toString() != runningVersion) {
        confirmStarted(executable);
        return StartOutcome::Normal;
    }
    // Not counted yet: every start so far ended before set-up, which a logout or a kill does to a working program
    // too. Try it again.
    if (record.value(QStringLiteral("starts")).toInt() == 0)
        return StartOutcome::FirstStartOfUpdate;
    // The update got past set-up before and never got as far as confirming: it does not work here.
    return rollBack(executable) ? StartOutcome::RolledBack : StartOutcome::Normal;
}

void countStart(const QString& executable)
{
    const QString marker = markerPath(executable);
    QJsonObject record = JsonFile::readObject(marker);
    if (record.isEmpty())
        return;
    record.insert(QStringLiteral("starts"), record.value(QStringLiteral("starts")).toInt() + 1);
    JsonFile::writeObject(marker, record);
}

void confirmStarted(const QString& executable)
{
    QFile::remove(previousPath(executable));
    QFile::remove(markerPath(executable));
}

} // namespace UpdateInstaller
