#include "sse_relay/SseMessage.h"

namespace {

void appendJsonString(QString& out, const QString& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (u < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(hex[u >> 4]);
                out += QLatin1Char(hex[u & 0xF]);
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

} // namespace

QString SseMessage::jsonString(const QString& text)
{
    QString out;
    appendJsonString(out, text);
    return out;
}

QString SseMessage::toJson() const
{
    QString out;
    out.reserve(data.size() + event.size() + (id ? id->size() : 4) + 32);
    out += QLatin1String("{\"id\":");
    if (id)
        appendJsonString(out, *id);
    else
        out += QLatin1String("null");
    out += QLatin1String(",\"event\":");
    appendJsonString(out, event);
    out += QLatin1String(",\"data\":");
    appendJsonString(out, data);
    out += QLatin1Char('}');
    return out;
}
