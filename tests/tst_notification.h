#pragma once

#include "RawHttpServer.h"
#include "RecordingEventSink.h"

#include "bridge/CommandRegistry.h"
#include "net/NetworkThread.h"
#include "notification/intents/IntentQueue.h"
#include "notification/intents/SeenStore.h"
#include "notification/NotificationCommands.h"
#include "notification/stream/BlockCutter.h"
#include "notification/stream/NotificationEvent.h"
#include "notification/stream/NotificationService.h"
#include "notification/stream/NotificationTask.h"
#include "notification/toast/NotificationToaster.h"
#include "notification/toast/ToastContent.h"
#include "platform/PlatformIntegration.h"
#include "rules/Clock.h"

#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

// The test class lives in a header so moc never reads the test bodies, whose raw string literals it cannot parse.
namespace notification_test {

constexpr int kWaitMs = 10000;
constexpr quint64 kDay = 86'400'000;
constexpr quint64 kNow = 1'760'000'000'000;

/// Answers a chosen time and keeps every requested wait until the test fires it, so back-off runs at once.
class FakeClock : public Clock
{
public:
    quint64 now = kNow;

    quint64 nowMs() const override { return now; }

    void singleShot(QObject* context, int ms, std::function<void()> fn) override
    {
        QMutexLocker locker(&m_mutex);
        m_waits.append({QPointer<QObject>(context), ms, std::move(fn)});
        m_requested.append(ms);
    }

    /// Every wait asked for so far, in order.
    QList<int> requested() const
    {
        QMutexLocker locker(&m_mutex);
        return m_requested;
    }
    int pending() const
    {
        QMutexLocker locker(&m_mutex);
        return int(m_waits.size());
    }
    /// Ends the oldest pending wait (its callback runs on its context's thread).
    void fire()
    {
        QMutexLocker locker(&m_mutex);
        if (m_waits.isEmpty())
            return;
        Wait wait = m_waits.takeFirst();
        if (wait.context)
            QMetaObject::invokeMethod(wait.context, std::move(wait.fn), Qt::QueuedConnection);
    }

private:
    struct Wait
    {
        QPointer<QObject> context;
        int ms;
        std::function<void()> fn;
    };
    mutable QMutex m_mutex;
    QList<Wait> m_waits;
    QList<int> m_requested;
};

/// Collects what this process writes to standard error while it lives (the diagnostic lines are a contract).
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
    }
    QStringList lines()
    {
        std::fflush(stderr);
        QFile read(m_file.fileName());
        read.open(QIODevice::ReadOnly);
        QStringList out;
        for (const QString& line : QString::fromUtf8(read.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("[notification]")))
                out.append(line);
        }
        return out;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

inline QByteArray streamEvent(const QByteArray& id, const QByteArray& type = "meeting-starting",
                              const QByteArray& meeting = "evt_1", const QByteArray& title = "Acme")
{
    return "event: notification\ndata: {\"notificationId\":\"" + id + "\",\"type\":\"" + type +
           "\",\"calendarEventId\":\"" + meeting + "\",\"title\":\"" + title + "\"}\n\n";
}

inline QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// A platform whose toasts are recorded; a test can make them fail or click them.
class FakePlatform : public PlatformIntegration
{
public:
    QList<Toast> toasts;
    std::optional<QString> toastError;

    QString osName() const override { return QStringLiteral("linux"); }
    std::optional<QString> openUrl(const QUrl&) override { return std::nullopt; }
    std::optional<QString> revealItemInDir(const QString&) override { return std::nullopt; }
    std::optional<QString> registerLoginItem(const QString&, const QStringList&) override { return std::nullopt; }
    bool captureProtectionSupported() const override { return false; }
    std::optional<QString> setCaptureProtected(QWidget*, bool) override { return std::nullopt; }
    bool isCaptureProtected(const QWidget*) const override { return false; }
    std::optional<QString> showNotification(const QString&, const QString&) override { return std::nullopt; }
    void showToast(const Toast& toast, std::function<void(const QString&)> failed) override
    {
        if (toastError)
            return failed(*toastError);
        toasts.append(toast);
    }
};

} // namespace notification_test

using namespace notification_test;

class TestNotification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // The stream's text: blocks, data lines and the event record.
    void streamUrl_data();
    void streamUrl();

    // The seen store and the intent queue.
    void seenStore_recordKeepsOneCompactRecordAndPrunes();
    void seenStore_capsAt200();
    void seenInMemory_staysBounded();
    void seenStore_ageBoundary_data();
    void seenStore_ageBoundary();
    void notificationFiles_invalidContentReadsAsEmpty_data();
    void notificationFiles_invalidContentReadsAsEmpty();
    void seenStore_unwritableDirectoryIsLoggedAndAnswered();
    void intentQueue_keepsOnePerNotificationAndCapsAt25();
    void intentQueue_drainAgeBoundaryAndDeletion_data();
    void intentQueue_drainAgeBoundaryAndDeletion();
    void intentQueue_drainWithoutFileOrDirectory();

    // Toasts and clicks.
    void toastContent_data();
    void toastContent();
    void click_data();
    void click();
    void click_secondForSameNotificationQueuesNothingNewButTellsAgain();
    void click_withoutDataDirectoryIsDropped();
    void toastFailure_fallsBackToPlainNotification();

    // The stream task against a real loopback server.
    void request_urlAndHeadersInOrder();
    void outcomes_data();
    void outcomes();
    void unauthorized_endsTaskWithOneEvent();
    void backOff_doublesToThirtySecondsAndResetsOnlyWhenTheBodyEnds();
    void events_meetingIsAnnouncedThenShownOnce();
    void events_badPayloadAndUnknownTypeAreSkipped();
    void seen_surviveStreamRestartAndSeedFromStore();
    void stop_midBodyEmitsNothingMoreAndClosesConnection();
    void restart_supersedesPreviousTaskSilently();
    void oversizedBlock_failsTheConnection();
    void commands_argumentsAndDrainReply();

private:
    void startService(const QString& baseUrl, const QString& token = QStringLiteral("tok"));
    QString seenPath() const { return m_dir->filePath(QStringLiteral("seen_notifications.json")); }
    QString intentsPath() const { return m_dir->filePath(QStringLiteral("pending_intents.json")); }
    QStringList shownIds() const
    {
        QMutexLocker locker(&m_shownMutex);
        return m_shown;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<RawHttpServer> m_server;
    std::unique_ptr<RecordingEventSink> m_events;
    std::unique_ptr<NetworkThread> m_network;
    std::unique_ptr<SeenStore> m_seen;
    std::unique_ptr<NotificationService> m_service;
    mutable QMutex m_shownMutex;
    QStringList m_shown;
};
