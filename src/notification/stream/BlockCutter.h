#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

/// Cuts the notification stream's body into blocks at each LF LF and takes from each block its first line that
/// begins with "data: " (one trailing CR removed per line), decoded as UTF-8 with invalid bytes as U+FFFD. Other
/// lines, and blocks without such a line, are ignored. CR LF CR LF is not a separator.
///
/// The text of a block still waiting for its LF LF is bounded: a body that exceeds `maxPendingBytes` without one
/// is a failure of the connection, not a reason to grow without end.
class BlockCutter
{
public:
    enum class Status
    {
        Ok,
        Overflow,
    };

    static constexpr qsizetype defaultMaxPendingBytes = 1024 * 1024;

    explicit BlockCutter(qsizetype maxPendingBytes = defaultMaxPendingBytes);

    /// Appends `bytes` and appends to `payloads` the data text of every block completed by them, in order.
    /// Cutting on bytes is safe: LF never occurs inside a multi-byte UTF-8 sequence, so a character split between
    /// two chunks is decoded whole with its block.
    Status feed(QByteArrayView bytes, QList<QString>& payloads);

    /// Forgets any partial block (a new connection starts clean).
    void clear() { m_buffer.clear(); }

    qsizetype pendingBytes() const { return m_buffer.size(); }
    qsizetype maxPendingBytes() const { return m_maxPendingBytes; }

    /// The data text of one block (without its LF LF), or nullopt when it has no "data: " line.
    static std::optional<QString> dataOf(QByteArrayView block);

private:
    QByteArray m_buffer;
    qsizetype m_maxPendingBytes;
};
