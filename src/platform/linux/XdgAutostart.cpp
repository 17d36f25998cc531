#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace XdgAutostart {

QString entryPath(const QString& configHome)
{
    return QDir(configHome).filePath(QStringLiteral("autostart/com.halvern.app.desktop"));
}

namespace {

// Characters that force an Exec argument into double quotes (the desktop entry format's rules for the Exec key).
bool needsQuotes(const QString& arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (arg.isEmpty())
        return true;
    for (const QChar c : arg) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString quoteArgument(const QString& arg)
{
    QString out = arg;
    out.replace(QLatin1Char('%'), QStringLiteral("%%")); // a literal % is written as %% (field codes)
    if (!needsQuotes(arg))
        return out;
    QString quoted;
    for (const QChar c : std::as_const(out)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString execLine(const QString& programPath, const QStringList& arguments)
{
    QStringList parts{quoteArgument(programPath)};
    for (const QString& a : arguments)
        parts << quoteArgument(a);
    // The Exec value is itself a string value, in which a backslash is written as two.
    QString line = parts.join(QLatin1Char(' '));
    line.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return line;
}

QString entryText(const QString& programPath, const QStringList& arguments)
{
    // TryExec: once the program is gone (the package removed, the tarball deleted), the desktop skips the entry
    // instead of failing to start a missing file at every login. Its value is a plain string value.
    QString tryExec = programPath;
    tryExec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=Halvern\n"
                          "Comment=Start Halvern in the tray at login\n"
                          "Exec=%1\n"
                          "TryExec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execLine(programPath, arguments), tryExec);
}

std::optional<QString> write(const QString& configHome, const QString& programPath, const QStringList& arguments)
{
    if (configHome.isEmpty())
        return QStringLiteral("no configuration directory is known for this user");
    const QString path = entryPath(configHome);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return QStringLiteral("could not create %1").arg(dir);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    file.write(entryText(programPath, arguments).toUtf8());
    if (!file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace XdgAutostart
