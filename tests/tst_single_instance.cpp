// One instance per user: a second start hands its arguments over and ends; malformed messages are ignored; a lock
// left by a crashed instance is taken over.

#include "app/HandoverMessage.h"
#include "app/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

namespace {

QByteArray frame(const QByteArray& payload)
{
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), length.data());
    return length + payload;
}

// Runs a second start's hand-over on its own thread (it blocks) while this thread serves the first instance.
std::optional<QString> handOverFromAnotherThread(SingleInstance& second, const QStringList& arguments,
                                                 const QString& workingDirectory)
{
    std::optional<QString> result = QStringLiteral("not run");
    std::unique_ptr<QThread> thread(
        QThread::create([&] { result = second.handOver(arguments, workingDirectory, 5000); }));
    thread->start();
    QDeadlineTimer deadline(10000);
    while (!thread->isFinished() && !deadline.hasExpired())
        QTest::qWait(10);
    thread->wait();
    return result;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStart_handsOverArguments();
    void malformedMessage_isIgnored();
    void staleLock_isRecovered();
    void handOver_withoutARunningInstance_fails();
};

void TestSingleInstance::secondStart_handsOverArguments()
{
    QTemporaryDir dir;
    SingleInstance first(dir.filePath("lock"), dir.filePath("sock"));
    QCOMPARE(first.claim(nullptr), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    SingleInstance second(dir.filePath("lock"), dir.filePath("sock"));
    QCOMPARE(second.claim(nullptr), SingleInstance::Role::Secondary);
    const QStringList arguments{"/usr/bin/halvern", "halvern://live/abc"};
    QCOMPARE(handOverFromAnotherThread(second, arguments, "/home/someone"), std::nullopt);

    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0), (QVariantList{arguments, "/home/someone"}));

    // The second start does not hold the lock: a third start still finds the first one.
    SingleInstance third(dir.filePath("lock"), dir.filePath("sock"));
    QCOMPARE(third.claim(nullptr), SingleInstance::Role::Secondary);
}

void TestSingleInstance::malformedMessage_isIgnored()
{
    QTemporaryDir dir;
    SingleInstance first(dir.filePath("lock"), dir.filePath("sock"));
    QCOMPARE(first.claim(nullptr), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    QLocalSocket rogue;
    rogue.connectToServer(dir.filePath("sock"));
    QVERIFY(rogue.waitForConnected(2000));
    QTest::ignoreMessage(QtWarningMsg, "[single-instance] ignored a malformed message from another start");
    rogue.write(frame("\x02not an argument message"));
    QTRY_COMPARE(rogue.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(received.count(), 0);

    // The instance keeps serving later starts.
    SingleInstance second(dir.filePath("lock"), dir.filePath("sock"));
    QCOMPARE(second.claim(nullptr), SingleInstance::Role::Secondary);
    QCOMPARE(handOverFromAnotherThread(second, {"/usr/bin/halvern"}, "/"), std::nullopt);
    QTRY_COMPARE(received.count(), 1);
}

void TestSingleInstance::staleLock_isRecovered()
{
    QTemporaryDir dir;
    const QString lockPath = dir.filePath("lock");

    // A lock file as a crashed instance leaves it: valid contents naming a process that no longer exists.
    QProcess crashed;
    crashed.start("sleep", {"30"});
    QVERIFY(crashed.waitForStarted());
    const qint64 deadPid = crashed.processId();
    crashed.kill();
    QVERIFY(crashed.waitForFinished());
    QByteArray contents;
    {
        QLockFile probe(lockPath);
        QVERIFY(probe.tryLock(0));
        QFile f(lockPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        contents = f.readAll();
    }
    contents = QByteArray::number(deadPid) + contents.mid(contents.indexOf('\n'));
    QFile f(lockPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contents);
    f.close();
    // And the socket file it left behind.
    QFile socketLeftOver(dir.filePath("sock"));
    QVERIFY(socketLeftOver.open(QIODevice::WriteOnly));
    socketLeftOver.close();

    SingleInstance next(lockPath, dir.filePath("sock"));
    QString error;
    QCOMPARE(next.claim(&error), SingleInstance::Role::Primary);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QSignalSpy received(&next, &SingleInstance::argumentsReceived);
    SingleInstance later(lockPath, dir.filePath("sock"));
    QCOMPARE(later.claim(nullptr), SingleInstance::Role::Secondary);
    QCOMPARE(handOverFromAnotherThread(later, {"/usr/bin/halvern"}, "/"), std::nullopt);
    QTRY_COMPARE(received.count(), 1);
}

void TestSingleInstance::handOver_withoutARunningInstance_fails()
{
    QTemporaryDir dir;
    SingleInstance lonely(dir.filePath("lock"), dir.filePath("sock"));
    const auto error = lonely.handOver({"/usr/bin/halvern"}, "/", 300);
    QVERIFY(error.has_value());
    QVERIFY(error->startsWith("the running instance does not answer"));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
