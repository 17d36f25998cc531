#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

/// The messages between a second start of the program and the running instance, over a local socket. Each frame is
/// a 32-bit big-endian payload length, then the payload: one byte of MessageType and the type's fields in
/// QDataStream form. A frame that is too long, of an unknown type or that does not decode exactly is malformed.
namespace HandoverMessage {

enum class MessageType : quint8
{
    /// second start → running instance: the argument list and the working directory
    Arguments = 1,
    /// running instance → second start: the arguments were received
    Acknowledge = 2,
};

struct Message
{
    MessageType type = MessageType::Arguments;
    QStringList arguments;
    QString workingDirectory;
};

inline constexpr quint32 maxPayloadSize = 1024 * 1024;

QByteArray encode(const Message& message);

/// Result of cutting one frame off the front of a receive buffer.
struct DecodeResult
{
    enum class Status
    {
        NeedMore,
        Complete,
        Malformed,
    };
    Status status = Status::NeedMore;
    Message message;
};

/// Decodes the first frame in `buffer` and removes it when complete.
DecodeResult takeFrame(QByteArray& buffer);

} // namespace HandoverMessage
