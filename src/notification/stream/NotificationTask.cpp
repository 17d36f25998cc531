#include "notification/stream/NotificationTask.h"

#include "bridge/EventSink.h"
#include "net/HttpReasonPhrase.h"
#include "net/ReplyRelease.h"
#include "notification/intents/NotificationFiles.h"
#include "notification/intents/NotificationLog.h"
#include "notification/stream/NotificationService.h"
#include "rules/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

/// Visible ASCII, space and tab: a token with a line break in it could forge headers, so it is never sent.
bool isValidHeaderValue(const QString& value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u != u'\t' && (u < 0x20 || u > 0x7E))
            return false;
    }
    return true;
}

} // namespace

NotificationTask::NotificationTask(NotificationService& service, QString baseUrl, QString token, quint64 generation,
                                   QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_baseUrl(std::move(baseUrl))
    , m_token(std::move(token))
    , m_generation(generation)
{
}

NotificationTask::~NotificationTask()
{
    if (m_reply)
        m_reply->disconnect(this);
}

QString NotificationTask::statusFailure(int statusCode)
{
    return QStringLiteral("status ") + httpStatusText(statusCode);
}

bool NotificationTask::wanted() const
{
    return m_service.stillWanted(m_generation);
}

void NotificationTask::start()
{
    m_url = QUrl(NotificationService::streamUrl(m_baseUrl), QUrl::StrictMode);
    // One client for every connection of this task, apart from the relay's: this stream holds its connection
    // for hours and must not take one of the six a manager keeps per server.
    m_manager = new QNetworkAccessManager(this);
    connectOnce();
}

void NotificationTask::recheck()
{
    if (m_state != State::Ended && !wanted())
        end();
}

void NotificationTask::connectOnce()
{
    if (!wanted())
        return end();
    m_state = State::Connecting;
    if (!m_url.isValid() || (m_url.scheme() != QLatin1String("http") && m_url.scheme() != QLatin1String("https")) ||
        m_url.host().isEmpty()) {
        return fail(QStringLiteral("invalid URL: %1").arg(m_url.toString()));
    }
    if (!isValidHeaderValue(m_token))
        return fail(QStringLiteral("invalid header value for Authorization"));

    QNetworkRequest request(m_url);
    // The order of these headers is part of the wire contract; no Last-Event-ID: unseen notifications wait for
    // the next listener on the service's side.
    request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The bearer token must not follow a redirect to another server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(0); // no timeouts: the stream may be quiet for hours
    m_cutter.clear();
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &NotificationTask::onHead);
    connect(m_reply, &QNetworkReply::readyRead, this, &NotificationTask::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &NotificationTask::onFinished);
}

void NotificationTask::onHead()
{
    if (m_state != State::Connecting || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    if (code >= 300 && code < 400 && m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() &&
        m_reply->error() == QNetworkReply::NoError) {
        return; // a redirect being followed; the final answer comes later
    }
    if (!wanted())
        return end();
    if (code == 401) {
        notificationLog(QStringLiteral("stream unauthorized — awaiting new token"));
        m_service.services().events.emitEventJson(
            QStringLiteral("notification:stream:error"),
            QStringLiteral(R"({"kind":"unauthorized","detail":"stream returned 401"})"));
        // No retry with this token: the page starts the stream again when it has a new one.
        return end();
    }
    if (code < 200 || code > 299)
        return fail(statusFailure(code));
    m_state = State::Open;
    m_service.services().events.emitEvent(QStringLiteral("notification:stream:open"), QJsonValue::Null);
    if (m_reply && m_reply->bytesAvailable() > 0)
        onReadyRead();
}

void NotificationTask::onReadyRead()
{
    if (m_state == State::Connecting)
        onHead();
    if (m_state != State::Open || !m_reply)
        return;
    if (!wanted())
        return end(); // the item is discarded unread
    QList<QString> payloads;
    const BlockCutter::Status status = m_cutter.feed(m_reply->readAll(), payloads);
    for (const QString& payload : std::as_const(payloads)) {
        if (!wanted())
            return end();
        std::variant<NotificationEvent, QString> parsed = NotificationEvent::parse(payload);
        if (const QString* error = std::get_if<QString>(&parsed)) {
            notificationLog(QStringLiteral("bad event payload: ") + *error);
            continue;
        }
        m_service.handle(std::get<NotificationEvent>(parsed));
    }
    if (status == BlockCutter::Status::Overflow) {
        fail(QStringLiteral("event block exceeds %1 bytes without a blank line").arg(m_cutter.maxPendingBytes()));
    }
}

void NotificationTask::onFinished()
{
    if (!m_reply || (m_state != State::Connecting && m_state != State::Open))
        return;
    if (m_state == State::Connecting) {
        onHead();
        if (m_state == State::Connecting)
            return fail(m_reply->errorString()); // no usable answer: refused, unreachable, TLS …
        if (m_state != State::Open)
            return;
    }
    if (m_reply->bytesAvailable() > 0)
        onReadyRead();
    if (m_state != State::Open || !m_reply)
        return;
    if (!wanted())
        return end();
    if (m_reply->error() != QNetworkReply::NoError)
        return fail(m_reply->errorString());
    // The server ended the body: reconnect soon, the stream was healthy.
    releaseReply();
    m_delayMs = initialDelayMs;
    waitThenReconnect();
}

void NotificationTask::fail(const QString& text)
{
    releaseReply();
    if (!wanted())
        return end();
    notificationLog(QStringLiteral("stream error: ") + text);
    m_service.services().events.emitEventJson(QStringLiteral("notification:stream:error"),
                                              QStringLiteral(R"({"kind":"transport","detail":)") +
                                                  QString::fromUtf8(NotificationFiles::quoted(text)) +
                                                  QLatin1Char('}'));
    waitThenReconnect();
}

void NotificationTask::waitThenReconnect()
{
    if (!wanted())
        return end();
    m_state = State::Waiting;
    m_service.services().clock.singleShot(this, m_delayMs, [this] {
        if (m_state != State::Waiting)
            return;
        m_delayMs = qMin(m_delayMs * 2, maxDelayMs);
        connectOnce();
    });
}

void NotificationTask::end()
{
    if (m_state == State::Ended)
        return;
    m_state = State::Ended;
    releaseReply();
    deleteLater();
}

void NotificationTask::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    abortAndDeleteLater(reply);
}
