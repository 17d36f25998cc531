#include "notification/stream/NotificationEvent.h"

#include <QSet>

#include <optional>

namespace {

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

/// A small strict JSON reader for one object. QJsonDocument would take the last of two equal keys silently, and
/// a repeated key must be refused, so the object is read here; nested values are checked and skipped.
class Reader
{
public:
    explicit Reader(QStringView text)
        : m_text(text)
    {
    }

    std::variant<NotificationEvent, QString> readEvent()
    {
        skipSpace();
        if (atEnd())
            return error(QStringLiteral("EOF while parsing a value"));
        if (peek() != u'{')
            return QStringLiteral("invalid type: %1, expected a notification object").arg(kindAt());
        ++m_pos;
        NotificationEvent event;
        QSet<QString> seen;
        const std::pair<const char*, QString*> fields[] = {
            {"notificationId", &event.notificationId},
            {"type", &event.type},
            {"calendarEventId", &event.calendarEventId},
            {"title", &event.title},
        };
        skipSpace();
        if (!atEnd() && peek() == u'}') {
            ++m_pos;
        } else {
            for (;;) {
                skipSpace();
                if (atEnd() || peek() != u'"')
                    return error(atEnd() ? QStringLiteral("EOF while parsing an object")
                                         : QStringLiteral("key must be a string"));
                std::optional<QString> key = readString();
                if (!key)
                    return m_error;
                skipSpace();
                if (atEnd() || peek() != u':')
                    return error(QStringLiteral("expected `:`"));
                ++m_pos;
                skipSpace();
                if (seen.contains(*key))
                    return QStringLiteral("duplicate field `%1`").arg(*key);
                seen.insert(*key);
                QString* target = nullptr;
                for (const auto& [name, field] : fields) {
                    if (*key == QLatin1String(name))
                        target = field;
                }
                if (target) {
                    if (atEnd())
                        return error(QStringLiteral("EOF while parsing a value"));
                    if (peek() != u'"')
                        return QStringLiteral("invalid type: %1, expected a string for `%2`").arg(kindAt(), *key);
                    std::optional<QString> value = readString();
                    if (!value)
                        return m_error;
                    *target = *value;
                } else if (!skipValue(0)) {
                    return m_error;
                }
                skipSpace();
                if (atEnd())
                    return error(QStringLiteral("EOF while parsing an object"));
                if (peek() == u',') {
                    ++m_pos;
                    continue;
                }
                if (peek() == u'}') {
                    ++m_pos;
                    break;
                }
                return error(QStringLiteral("expected `,` or `}`"));
            }
        }
        skipSpace();
        if (!atEnd())
            return error(QStringLiteral("trailing characters"));
        for (const auto& [name, field] : fields) {
            if (!seen.contains(QLatin1String(name)))
                return QStringLiteral("missing field `%1`").arg(QLatin1String(name));
        }
        return event;
    }

private:
    static constexpr int maxDepth = 64; // deeper nesting in an ignored value is refused, not recursed into

    bool atEnd() const { return m_pos >= m_text.size(); }
    char16_t peek() const { return m_text[m_pos].unicode(); }

    void skipSpace()
    {
        while (!atEnd() && (peek() == u' ' || peek() == u'\t' || peek() == u'\n' || peek() == u'\r'))
            ++m_pos;
    }

    QString error(const QString& message)
    {
        m_error = QStringLiteral("%1 at column %2").arg(message).arg(m_pos + 1);
        return m_error;
    }

    QString kindAt() const
    {
        switch (peek()) {
        case u'{':
            return QStringLiteral("map");
        case u'[':
            return QStringLiteral("sequence");
        case u'"':
            return QStringLiteral("string");
        case u't':
        case u'f':
            return QStringLiteral("boolean");
        case u'n':
            return QStringLiteral("null");
        default:
            return QStringLiteral("number");
        }
    }

    std::optional<QString> readString()
    {
        ++m_pos; // opening quote
        QString out;
        while (!atEnd()) {
            const char16_t c = peek();
            ++m_pos;
            if (c == u'"')
                return out;
            if (c < 0x20) {
                error(QStringLiteral("control character in a string"));
                return std::nullopt;
            }
            if (c != u'\\') {
                out.append(QChar(c));
                continue;
            }
            if (atEnd())
                break;
            const char16_t e = peek();
            ++m_pos;
            switch (e) {
            case u'"':
            case u'\\':
            case u'/':
                out.append(QChar(e));
                break;
            case u'b':
                out.append(QChar(u'\b'));
                break;
            case u'f':
                out.append(QChar(u'\f'));
                break;
            case u'n':
                out.append(QChar(u'\n'));
                break;
            case u'r':
                out.append(QChar(u'\r'));
                break;
            case u't':
                out.append(QChar(u'\t'));
                break;
            case u'u': {
                const std::optional<char16_t> unit = readHex4();
                if (!unit)
                    return std::nullopt;
                if (QChar::isHighSurrogate(*unit)) {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos] == u'\\' && m_text[m_pos + 1] == u'u') {
                        m_pos += 2;
                        const std::optional<char16_t> low = readHex4();
                        if (!low)
                            return std::nullopt;
                        if (!QChar::isLowSurrogate(*low)) {
                            error(QStringLiteral("lone leading surrogate in hex escape"));
                            return std::nullopt;
                        }
                        out.append(QChar(*unit));
                        out.append(QChar(*low));
                        break;
                    }
                    error(QStringLiteral("lone leading surrogate in hex escape"));
                    return std::nullopt;
                }
                if (QChar::isLowSurrogate(*unit)) {
                    error(QStringLiteral("lone trailing surrogate in hex escape"));
                    return std::nullopt;
                }
                out.append(QChar(*unit));
                break;
            }
            default:
                error(QStringLiteral("invalid escape"));
                return std::nullopt;
            }
        }
        error(QStringLiteral("EOF while parsing a string"));
        return std::nullopt;
    }

    std::optional<char16_t> readHex4()
    {
        if (m_pos + 4 > m_text.size()) {
            error(QStringLiteral("EOF while parsing a string"));
            return std::nullopt;
        }
        // Digit by digit: a number conversion would also take signs, spaces and stop at a NUL.
        char16_t value = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_text[m_pos + i].unicode());
            if (digit < 0) {
                error(QStringLiteral("invalid escape"));
                return std::nullopt;
            }
            value = char16_t(value << 4 | digit);
        }
        m_pos += 4;
        return value;
    }

    bool skipLiteral(QLatin1String word)
    {
        if (m_text.mid(m_pos, word.size()) != word) {
            error(QStringLiteral("expected value"));
            return false;
        }
        m_pos += word.size();
        return true;
    }

    bool skipNumber()
    {
        const qsizetype start = m_pos;
        if (!atEnd() && peek() == u'-')
            ++m_pos;
        auto digits = [this] {
            const qsizetype from = m_pos;
            while (!atEnd() && peek() >= u'0' && peek() <= u'9')
                ++m_pos;
            return m_pos - from;
        };
        const qsizetype intStart = m_pos;
        const qsizetype intDigits = digits();
        if (intDigits == 0 || (intDigits > 1 && m_text[intStart] == u'0')) {
            m_pos = start;
            error(QStringLiteral("invalid number"));
            return false;
        }
        if (!atEnd() && peek() == u'.') {
            ++m_pos;
            if (digits() == 0) {
                error(QStringLiteral("invalid number"));
                return false;
            }
        }
        if (!atEnd() && (peek() == u'e' || peek() == u'E')) {
            ++m_pos;
            if (!atEnd() && (peek() == u'+' || peek() == u'-'))
                ++m_pos;
            if (digits() == 0) {
                error(QStringLiteral("invalid number"));
                return false;
            }
        }
        return true;
    }

    bool skipValue(int depth)
    {
        if (depth > maxDepth) {
            error(QStringLiteral("recursion limit exceeded"));
            return false;
        }
        skipSpace();
        if (atEnd()) {
            error(QStringLiteral("EOF while parsing a value"));
            return false;
        }
        switch (peek()) {
        case u'"':
            return readString().has_value();
        case u't':
            return skipLiteral(QLatin1String("true"));
        case u'f':
            return skipLiteral(QLatin1String("false"));
        case u'n':
            return skipLiteral(QLatin1String("null"));
        case u'[':
        case u'{': {
            const bool object = peek() == u'{';
            const char16_t close = object ? u'}' : u']';
            ++m_pos;
            skipSpace();
            if (!atEnd() && peek() == close) {
                ++m_pos;
                return true;
            }
            for (;;) {
                skipSpace();
                if (object) {
                    if (atEnd() || peek() != u'"') {
                        error(QStringLiteral("key must be a string"));
                        return false;
                    }
                    if (!readString())
                        return false;
                    skipSpace();
                    if (atEnd() || peek() != u':') {
                        error(QStringLiteral("expected `:`"));
                        return false;
                    }
                    ++m_pos;
                }
                if (!skipValue(depth + 1))
                    return false;
                skipSpace();
                if (atEnd()) {
                    error(QStringLiteral("EOF while parsing a value"));
                    return false;
                }
                if (peek() == u',') {
                    ++m_pos;
                    continue;
                }
                if (peek() == close) {
                    ++m_pos;
                    return true;
                }
                error(object ? QStringLiteral("expected `,` or `}`") : QStringLiteral("expected `,` or `]`"));
                return false;
            }
        }
        default:
            if (peek() == u'-' || (peek() >= u'0' && peek() <= u'9'))
                return skipNumber();
            error(QStringLiteral("expected value"));
            return false;
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

bool NotificationEvent::isKnownType() const
{
    return type == QLatin1String(meetingStarting) || type == QLatin1String(analysisReady);
}

std::variant<NotificationEvent, QString> NotificationEvent::parse(QStringView json)
{
    return Reader(json).readEvent();
}
