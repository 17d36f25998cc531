// The single-instance hand-over frames, as a receive buffer holds them. A complete frame takes exactly its own
// bytes off the buffer (never more than it was given) and re-encodes to the same frame; waiting for more leaves the
// buffer alone; a forged length or count never makes the reader reserve more than the frame could hold.

#include "FuzzCheck.h"

#include "app/HandoverMessage.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

using HandoverMessage::DecodeResult;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray buffer(reinterpret_cast<const char*>(data), qsizetype(size));
    for (;;) {
        const QByteArray before = buffer;
        const DecodeResult result = HandoverMessage::takeFrame(buffer);
        if (result.status == DecodeResult::Status::NeedMore) {
            FUZZ_CHECK(buffer == before);
            break;
        }
        if (result.status == DecodeResult::Status::Malformed) {
            FUZZ_CHECK(before.endsWith(buffer));
            break;
        }
        const quint32 length = qFromBigEndian<quint32>(before.constData());
        FUZZ_CHECK(length <= HandoverMessage::maxPayloadSize);
        FUZZ_CHECK(buffer.size() + 4 + qsizetype(length) == before.size());
        FUZZ_CHECK(before.sliced(4 + qsizetype(length)) == buffer);

        const QByteArray again = HandoverMessage::encode(result.message);
        FUZZ_CHECK(again == before.first(4 + qsizetype(length)));
    }
    return 0;
}
