#include "rules/Utf8.h"

namespace Utf8 {

QString decodeLossy(QByteArrayView bytes)
{
    // Each byte yields at most one UTF-16 unit (a four-byte sequence yields two), so the size is an upper bound.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = p + bytes.size();
    constexpr QChar replacement(0xFFFD);

    while (p < end) {
        const uchar lead = *p;
        if (lead < 0x80) {
            *d++ = QChar(lead);
            ++p;
            continue;
        }
        int continuation = 0;
        char32_t cp = 0;
        // The first continuation byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
        uchar low = 0x80;
        uchar high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            cp = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            *d++ = replacement;
            ++p;
            continue;
        }
        ++p;
        bool complete = true;
        for (int i = 0; i < continuation; ++i) {
            if (p == end || *p < low || *p > high) {
                complete = false; // the offending byte starts the next round
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
            low = 0x80;
            high = 0xBF;
        }
        if (!complete) {
            *d++ = replacement;
        } else if (cp >= 0x10000) {
            *d++ = QChar::highSurrogate(cp);
            *d++ = QChar::lowSurrogate(cp);
        } else {
            *d++ = QChar(char16_t(cp));
        }
    }
    out.truncate(d - out.constData());
    return out;
}

} // namespace Utf8
