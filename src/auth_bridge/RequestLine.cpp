#include "auth_bridge/RequestLine.h"

#include <QStringDecoder>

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

} // namespace RequestLine
