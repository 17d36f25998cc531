#include "auth_bridge/RequestLine.h"

#include <QStringDecoder>
#include <QUrlQuery>

namespace RequestLine {

QString firstLine(const QByteArray& received)
{
    qsizetype end = received.indexOf('\n');
    if (end < 0)
        end = received.size();
    else if (end > 0 && received.at(end - 1) == '\r')
        --end;
    // Strict decoding: a byte order mark stays a character and any invalid sequence makes the whole line unusable.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString line = decoder.decode(QByteArrayView(received.constData(), end));
    return decoder.hasError() ? QString() : line;
}

std::optional<QString> target(const QString& line)
{
    // QChar::isSpace is the Unicode White_Space set (every such character is in the BMP).
    qsizetype i = 0;
    const qsizetype n = line.size();
    auto skipSpace = [&] {
        while (i < n && line.at(i).isSpace())
            ++i;
    };
    auto skipWord = [&] {
        while (i < n && !line.at(i).isSpace())
            ++i;
    };
    skipSpace();
    if (i == n)
        return std::nullopt;
    skipWord(); // the method
    skipSpace();
    if (i == n)
        return std::nullopt;
    const qsizetype start = i;
    skipWord();
    return line.mid(start, i - start);
}

std::optional<QString> callbackTarget(const QByteArray& received)
{
    if (!received.contains('\n'))
        return std::nullopt;
    const QString line = firstLine(received);
    const std::optional<QString> requestTarget = target(line);
    if (!requestTarget || line.simplified().section(QLatin1Char(' '), 0, 0) != QLatin1String("GET"))
        return std::nullopt;
    const qsizetype question = requestTarget->indexOf(QLatin1Char('?'));
    if (question < 0)
        return std::nullopt;
    const QUrlQuery query(requestTarget->mid(question + 1));
    for (const QString& name : {QStringLiteral("device_token"), QStringLiteral("user_id")}) {
        if (query.queryItemValue(name).isEmpty())
            return std::nullopt;
    }
    return requestTarget;
}

} // namespace RequestLine
