#pragma once

#include "notification/stream/BlockCutter.h"

#include <QObject>
#include <QUrl>

class NotificationService;
class QNetworkAccessManager;
class QNetworkReply;

/// One notification stream task on the network thread: connect, read blocks, and after a failure or the end of
/// the body wait and connect again (1, 2, 4 … 30 s; a body that ends normally resets the wait to 1 s). It ends
/// silently when its generation is no longer the service's current one, and for good on a 401.
class NotificationTask : public QObject
{
    Q_OBJECT

public:
    static constexpr int initialDelayMs = 1000;
    static constexpr int maxDelayMs = 30'000;

    NotificationTask(NotificationService& service, QString baseUrl, QString token, quint64 generation, QObject* parent);
    ~NotificationTask() override;

    /// Connects for the first time.
    void start();
    /// Ends now, without a word, if the task is no longer wanted.
    void recheck();

    /// "status <code> <reason>", with "<unknown status code>" for a code without a standard reason.
    static QString statusFailure(int statusCode);

private:
    enum class State
    {
        Connecting,
        Open,
        Waiting,
        Ended,
    };

    void connectOnce();
    void onHead();
    void onReadyRead();
    void onFinished();
    void fail(const QString& text);
    void waitThenReconnect();
    void end();
    void releaseReply();
    bool wanted() const;

    NotificationService& m_service;
    QString m_baseUrl;
    QString m_token;
    quint64 m_generation;
    QUrl m_url;
    int m_delayMs = initialDelayMs;
    State m_state = State::Connecting;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    BlockCutter m_cutter;
};
