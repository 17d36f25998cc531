#include "app/HandoverMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace HandoverMessage {

namespace {
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// Reads a QStringList written by QDataStream without trusting its count: a forged count must not make us reserve
// gigabytes. Every string takes at least its 4-byte length, which bounds the count by the payload size.
bool readStringList(QDataStream& in, qsizetype payloadSize, QStringList& out)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || qsizetype(count) > payloadSize / 4)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString s;
        in >> s;
        if (in.status() != QDataStream::Ok)
            return false;
        out << s;
    }
    return true;
}
} // namespace

QByteArray encode(const Message& message)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << quint8(message.type);
        if (message.type == MessageType::Arguments)
            out << message.arguments << message.workingDirectory;
    }
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

DecodeResult takeFrame(QByteArray& buffer)
{
    DecodeResult result;
    if (buffer.size() < 4)
        return result;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length == 0 || length > maxPayloadSize) {
        result.status = DecodeResult::Status::Malformed;
        return result;
    }
    if (quint64(buffer.size()) < 4 + quint64(length))
        return result;
    const QByteArray payload = buffer.mid(4, length);
    buffer.remove(0, 4 + length);

    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint8 type = 0;
    in >> type;
    result.status = DecodeResult::Status::Malformed;
    switch (MessageType(type)) {
    case MessageType::Arguments:
        result.message.type = MessageType::Arguments;
        if (!readStringList(in, payload.size(), result.message.arguments))
            return result;
        in >> result.message.workingDirectory;
        break;
    case MessageType::Acknowledge:
        result.message.type = MessageType::Acknowledge;
        break;
    default:
        return result;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return result;
    result.status = DecodeResult::Status::Complete;
    return result;
}

} // namespace HandoverMessage
