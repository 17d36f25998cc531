#include "platform/linux/LinuxPlatform.h"

#include "platform/DetachedProcess.h"
#include "platform/linux/BrowserCommand.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

// The desktop's own way to open a URL or folder. QDesktopServices would run the same xdg-open, but through a plain
// QProcess start that hands it every descriptor we hold; it stays only for machines without xdg-utils.
bool openWithDesktop(const QUrl& url)
{
    return DetachedProcess::start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}) ||
           QDesktopServices::openUrl(url);
}

} // namespace

std::optional<QString> LinuxPlatform::openUrl(const QUrl& url)
{
    // $BROWSER is how a Linux user (or a test) names the browsers to use, best first; the desktop default comes
    // after them. No shell ever sees the URL: the words of each entry become the program's arguments.
    const QString browser = QProcessEnvironment::systemEnvironment().value(QStringLiteral("BROWSER"));
    for (const QStringList& command : BrowserCommand::commandsFor(browser, url.toString(QUrl::FullyEncoded))) {
        if (DetachedProcess::start(command.first(), command.mid(1)))
            return std::nullopt;
        qWarning().noquote() << "[opener] could not start the browser" << command.first() << "- trying the next";
    }
    if (!openWithDesktop(url))
        return QStringLiteral("could not open %1 in the default browser").arg(url.toString());
    return std::nullopt;
}

std::optional<QString> LinuxPlatform::revealItemInDir(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("path does not exist: %1").arg(path);
    // File managers that implement org.freedesktop.FileManager1 select the item; others get its folder opened.
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        bus.asyncCall(call);
        return std::nullopt;
    }
    if (!openWithDesktop(QUrl::fromLocalFile(info.absolutePath())))
        return QStringLiteral("could not open the folder of %1").arg(path);
    return std::nullopt;
}
