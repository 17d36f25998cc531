#include "downloads/DownloadName.h"

#include "platform/FileSystem.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace DownloadName {

namespace {

// Longest base name kept, in characters: far below every file system's limit, long enough for a meeting title.
constexpr int kMaxBaseLength = 120;

bool isReservedDeviceName(const QString& base)
{
    static const QSet<QString> names = {
        QStringLiteral("CON"),  QStringLiteral("PRN"),  QStringLiteral("AUX"),  QStringLiteral("NUL"),
        QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
        QStringLiteral("COM5"), QStringLiteral("COM6"), QStringLiteral("COM7"), QStringLiteral("COM8"),
        QStringLiteral("COM9"), QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
        QStringLiteral("LPT4"), QStringLiteral("LPT5"), QStringLiteral("LPT6"), QStringLiteral("LPT7"),
        QStringLiteral("LPT8"), QStringLiteral("LPT9"),
    };
    // "NUL.wav" is the device too: Windows looks at the part before the first dot.
    return names.contains(base.section(QLatin1Char('.'), 0, 0).trimmed().toUpper());
}

QString splitExtension(const QString& name, QString* extension)
{
    // The dot itself is matched (not the character before it, which may be two UTF-16 units long).
    static const QRegularExpression tail(QStringLiteral(R"((?<=.)\.[A-Za-z0-9]{1,5}$)"));
    const auto match = tail.match(name);
    if (!match.hasMatch()) {
        extension->clear();
        return name;
    }
    const int dot = int(match.capturedStart());
    *extension = name.mid(dot);
    return name.left(dot);
}

} // namespace

QString sanitise(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Separators and the characters Windows refuses become a space; control characters go.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*') ||
            c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('|'))
            out += QLatin1Char(' ');
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        else
            out += c;
    }
    out = out.simplified();
    // Leading dots would hide the file on Linux; trailing dots and spaces are dropped by Windows.
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    out = out.trimmed();
    if (out.isEmpty())
        return {};

    QString extension;
    QString base = splitExtension(out, &extension);
    const qsizetype before = base.size();
    if (base.size() > kMaxBaseLength)
        base = base.left(kMaxBaseLength);
    if (!base.isEmpty() && base.back().isHighSurrogate())
        base.chop(1);
    // The file system counts bytes (Linux): 120 Greek or Chinese characters are 240 or 360 of them.
    while (!base.isEmpty() && FileSystem::fileNameLength(base + extension) > kMaxNameLength)
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    if (base.size() != before)
        base = base.trimmed();
    if (base.isEmpty())
        return {};
    if (isReservedDeviceName(base))
        base += QLatin1Char('_');
    return base + extension;
}

QString fromContentDisposition(const QByteArray& header)
{
    const QString text = QString::fromLatin1(header);
    static const QRegularExpression extended(QStringLiteral(R"(filename\*\s*=\s*([^']*)'[^']*'([^;]+))"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto match = extended.match(text); match.hasMatch()) {
        if (match.captured(1).trimmed().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
            const QByteArray decoded = QByteArray::fromPercentEncoding(match.captured(2).trimmed().toLatin1());
            return QString::fromUtf8(decoded);
        }
    }
    static const QRegularExpression quoted(QStringLiteral(R"re(filename\s*=\s*"((?:[^"\\]|\\.)*)")re"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const auto match = quoted.match(text); match.hasMatch()) {
        QString value = match.captured(1);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        return QString::fromUtf8(value.toLatin1());
    }
    static const QRegularExpression bare(QStringLiteral(R"(filename\s*=\s*([^;\s]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const auto match = bare.match(text); match.hasMatch())
        return QString::fromUtf8(match.captured(1).toLatin1());
    return {};
}

QString extensionFor(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    if (type == "audio/wav" || type == "audio/x-wav" || type == "audio/wave" || type == "audio/vnd.wave")
        return QStringLiteral(".wav");
    if (type == "audio/ogg" || type == "audio/opus")
        return QStringLiteral(".ogg");
    if (type == "audio/webm" || type == "video/webm")
        return QStringLiteral(".webm");
    if (type == "video/mp4")
        return QStringLiteral(".mp4");
    if (type == "audio/mp4" || type == "audio/x-m4a")
        return QStringLiteral(".m4a");
    if (type == "audio/mpeg")
        return QStringLiteral(".mp3");
    if (type == "audio/flac" || type == "audio/x-flac")
        return QStringLiteral(".flac");
    return {};
}

QString choose(const QByteArray& contentDisposition, const QString& suggested, const QByteArray& contentType)
{
    QString name = sanitise(fromContentDisposition(contentDisposition));
    if (name.isEmpty())
        name = sanitise(suggested);
    if (name.isEmpty())
        name = QStringLiteral("recording");
    QString extension;
    splitExtension(name, &extension);
    const QString typed = extensionFor(contentType);
    // A media file always ends in its media extension, so a server-given "notes.exe" cannot land as a program.
    if (!typed.isEmpty() && extension.compare(typed, Qt::CaseInsensitive) != 0)
        name += typed;
    return name;
}

QString numbered(const QString& name, int n)
{
    if (n == 0)
        return name;
    QString extension;
    const QString base = splitExtension(name, &extension);
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
}

} // namespace DownloadName
