// The notification stream's block cutter: the payloads do not depend on where the network cuts the body, a payload
// is one line (never a line feed in it), and the bytes held for an unfinished block never pass the bound.

#include "FuzzCheck.h"

#include "notification/stream/BlockCutter.h"

#include <cstddef>
#include <cstdint>

namespace {

QStringList feedInPieces(BlockCutter& cutter, QByteArrayView body, qsizetype pieceSize)
{
    QStringList payloads;
    for (qsizetype at = 0; at < body.size(); at += pieceSize) {
        FUZZ_CHECK(cutter.feed(body.sliced(at, qMin(pieceSize, body.size() - at)), payloads) ==
                   BlockCutter::Status::Ok);
    }
    return payloads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype pieceSize = data[0] % 32 + 1;
    const QByteArrayView body(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    BlockCutter wholeCutter;
    BlockCutter pieceCutter;
    const QStringList whole = feedInPieces(wholeCutter, body, qMax<qsizetype>(1, body.size()));
    const QStringList pieces = feedInPieces(pieceCutter, body, pieceSize);
    FUZZ_CHECK(whole == pieces);
    FUZZ_CHECK(wholeCutter.pendingBytes() == pieceCutter.pendingBytes());
    for (const QString& payload : whole)
        FUZZ_CHECK(!payload.contains(QLatin1Char('\n')));

    // A small bound, so that inputs of a few hundred bytes reach it.
    BlockCutter bounded(64);
    QStringList ignored;
    for (qsizetype at = 0; at < body.size(); at += pieceSize) {
        const auto status = bounded.feed(body.sliced(at, qMin(pieceSize, body.size() - at)), ignored);
        FUZZ_CHECK(bounded.pendingBytes() <= bounded.maxPendingBytes());
        FUZZ_CHECK(status == BlockCutter::Status::Ok || bounded.pendingBytes() == 0);
    }
    return 0;
}
