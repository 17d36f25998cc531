#include "platform/linux/BrowserCommand.h"

#include <QProcess>

namespace {

/// `argument` with "%s" replaced by `url` and "%%" by '%', in one pass so a URL holding "%s" is left as it is.
QString expand(const QString& argument, const QString& url, bool* usedUrl)
{
    QString out;
    out.reserve(argument.size() + url.size());
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        if (c == QLatin1Char('%') && i + 1 < argument.size()) {
            const QChar next = argument.at(i + 1);
            if (next == QLatin1Char('s')) {
                out += url;
                *usedUrl = true;
                ++i;
                continue;
            }
            if (next == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

namespace BrowserCommand {

QList<QStringList> commandsFor(const QString& browserVariable, const QString& url)
{
    QList<QStringList> commands;
    const QStringList entries = browserVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList words = QProcess::splitCommand(entry);
        if (words.isEmpty())
            continue;
        QStringList command;
        bool usedUrl = false;
        for (const QString& word : words)
            command << expand(word, url, &usedUrl);
        if (!usedUrl)
            command << url;
        commands << command;
    }
    return commands;
}

} // namespace BrowserCommand
