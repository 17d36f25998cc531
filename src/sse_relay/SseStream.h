#pragma once

#include "bridge/CommandReply.h"
#include "sse_relay/SseParser.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class EventSink;
class QNetworkAccessManager;
class QNetworkReply;
class StreamManagers;
class StreamRegistry;
struct StreamControl;

/// One relayed stream on the network thread: a GET request whose answer becomes the host events
/// "sse:<streamId>:open", ":message", ":error" and ":close" for the window that opened it, followed by the reply to
/// sse_connect. Every event and
/// the reply are sent from the network thread, so they reach the page in that order.
class SseStream : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QString streamId;
        QString url;
        QString token;
        std::optional<QString> lastEventId;
        QString window; ///< the label of the window that opened the stream: its events go there only
    };
    struct Services
    {
        EventSink& events;
        std::shared_ptr<StreamRegistry> registry;
        std::shared_ptr<StreamManagers> managers;
        std::shared_ptr<const QStringList> allowedOrigins; ///< where the bearer token may go
    };

    SseStream(Request request, std::shared_ptr<StreamControl> control, Services services, Responder respond,
              QObject* parent);
    ~SseStream() override;

    /// Sends the request (or ends at once when the stream was cancelled before it started).
    void start();
    /// The control's cancel flag was set: end now instead of at the next body item, so the connection is given
    /// back even when the server sends nothing more.
    void cancelRequested();

    /// The text of the error event for a status that is neither 2xx nor 401.
    static QString statusFailure(int statusCode);
    /// The text of the error event for a URL outside the allowed origins.
    static QString originRefused(const QString& origin);

private:
    enum class State
    {
        Registered,
        Open,
        Finished,
    };

    void onHead();
    void onReadyRead();
    void onFinished();

    /// The request failed before a usable answer: error event, no close.
    void failRequest(const QString& text);
    /// The body ended, broke or was cancelled: optional error event, then close.
    void endBody(const std::optional<QString>& error);
    /// Cancelled or superseded before any body was relayed.
    void endQuietly();
    void finish();
    void releaseReply();
    void emitEvent(const char* suffix, const QString& payloadJson);
    bool superseded() const;

    Request m_request;
    std::shared_ptr<StreamControl> m_control;
    Services m_services;
    Responder m_respond;
    State m_state = State::Registered;
    QUrl m_url;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    SseParser m_parser;
};
