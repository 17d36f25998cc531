#include "store/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

namespace JsonFile {

QJsonObject readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isObject() ? doc.object() : QJsonObject{};
}

std::optional<QString> writeObject(const QString& path, const QJsonObject& object, bool pretty)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(dir)) {
        if (!QDir().mkpath(dir))
            return QStringLiteral("could not create the directory %1").arg(dir);
        // A folder made for private files is private too. One that was there already (the program's own, for the
        // update marker) keeps the permissions it has: it is not ours to narrow.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = QJsonDocument(object).toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    // The files hold the user's private state (and, without a credential store, the session's tokens): owner only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return std::nullopt;
}

int removeInterruptedWrites(const QString& directory)
{
    // QSaveFile writes next to the target, under the target's name and six random letters or digits, and renames
    // at commit. A kill before the commit leaves that file for good, and it may hold the session's tokens.
    static const QRegularExpression temporary(QStringLiteral("^.+\\.json\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir dir(directory);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!temporary.match(name).hasMatch())
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
        else
            qWarning().noquote() << "[store] could not remove the leftover of an interrupted save" << name;
    }
    return removed;
}

} // namespace JsonFile
