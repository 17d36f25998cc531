#include "notification/stream/BlockCutter.h"

#include "rules/Utf8.h"

BlockCutter::BlockCutter(qsizetype maxPendingBytes)
    : m_maxPendingBytes(maxPendingBytes)
{
}

BlockCutter::Status BlockCutter::feed(QByteArrayView bytes, QList<QString>& payloads)
{
    // Only the bytes that could complete a separator need searching: the last byte already held, then the new ones.
    qsizetype from = qMax<qsizetype>(0, m_buffer.size() - 1);
    m_buffer.append(bytes);
    qsizetype consumed = 0;
    for (;;) {
        const qsizetype at = m_buffer.indexOf("\n\n", qMax(from, consumed));
        if (at < 0)
            break;
        if (std::optional<QString> data = dataOf(QByteArrayView(m_buffer).sliced(consumed, at - consumed)))
            payloads.append(std::move(*data));
        consumed = at + 2;
    }
    if (consumed > 0)
        m_buffer.remove(0, consumed);
    if (m_buffer.size() > m_maxPendingBytes) {
        m_buffer.clear();
        return Status::Overflow;
    }
    return Status::Ok;
}

std::optional<QString> BlockCutter::dataOf(QByteArrayView block)
{
    qsizetype start = 0;
    while (start <= block.size()) {
        qsizetype end = block.indexOf('\n', start);
        if (end < 0)
            end = block.size();
        QByteArrayView line = block.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("data: "))
            return Utf8::decodeLossy(line.sliced(6));
        start = end + 1;
    }
    return std::nullopt;
}
