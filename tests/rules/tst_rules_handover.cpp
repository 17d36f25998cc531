// The single-instance hand-over frames: whole, partial, several per read, and every way a frame is malformed.

#include "tst_rules_handover.h"

#include <QTest>
#include <QtEndian>

using HandoverMessage::DecodeResult;
using HandoverMessage::MessageType;

namespace {

// Prefixes a payload with its size as four big-endian bytes, so rows can frame any payload, valid
// or not, the way a real frame is laid out.
QByteArray frame(const QByteArray& payload)
{
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), length.data());
    return length + payload;
}

} // namespace

void TestRulesHandover::frames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DecodeResult::Status>("status");
    // leftOver is the buffer size expected after one takeFrame call; a complete frame is removed
    // from the front, so two frames in one read leave exactly the second.
    QTest::addColumn<int>("leftOver");

    const QByteArray args =
        HandoverMessage::encode({MessageType::Arguments, {"/usr/bin/halvern", "halvern://live/a"}, "/home/u"});
    QTest::newRow("whole") << args << DecodeResult::Status::Complete << 0;
    QTest::newRow("two in one read") << args + args << DecodeResult::Status::Complete << int(args.size());
    QTest::newRow("length only") << args.left(4) << DecodeResult::Status::NeedMore << 4;
    QTest::newRow("cut in the payload") << args.left(args.size() - 1) << DecodeResult::Status::NeedMore
                                        << int(args.size() - 1);
    // Malformed rows differ in what is consumed: a refused length leaves its four header bytes in
    // the buffer, while a frame with an acceptable length but a bad payload is removed whole.
    QTest::newRow("empty payload") << frame({}) << DecodeResult::Status::Malformed << 4;
    // Read big-endian, these four bytes announce a payload of 0x01000000 bytes, 16 MiB, and it is
    // refused from the header alone.
    QTest::newRow("announces 16 MiB") << QByteArray("\x01\x00\x00\x00", 4) << DecodeResult::Status::Malformed << 4;
    QTest::newRow("unknown type") << frame(QByteArray("\x07", 1)) << DecodeResult::Status::Malformed << 0;
    QTest::newRow("bare 1, no fields") << frame(QByteArray("\x01", 1)) << DecodeResult::Status::Malformed << 0;
    // mid(4) drops the header of a valid frame, so the new frame carries the good message followed
    // by two extra bytes.
    QTest::newRow("trailing bytes") << frame(args.mid(4) + "xx") << DecodeResult::Status::Malformed << 0;
    // A string list that claims four billion entries must be refused without reserving memory for them.
    QTest::newRow("forged list count") << frame(QByteArray("\x01\xff\xff\xff\xff", 5))
                                       << DecodeResult::Status::Malformed << 0;
}

void TestRulesHandover::frames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(DecodeResult::Status, status);
    QFETCH(int, leftOver);
    QByteArray buffer = bytes;
    const DecodeResult result = HandoverMessage::takeFrame(buffer);
    QCOMPARE(result.status, status);
    QCOMPARE(buffer.size(), leftOver);
    if (status == DecodeResult::Status::Complete) {
        QCOMPARE(result.message.type, MessageType::Arguments);
        QCOMPARE(result.message.arguments, (QStringList{"/usr/bin/halvern", "halvern://live/a"}));
        QCOMPARE(result.message.workingDirectory, QStringLiteral("/home/u"));
    }
}

QTEST_GUILESS_MAIN(TestRulesHandover)
