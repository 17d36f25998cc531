#include "sse_relay/SseStream.h"

#include "bridge/EventSink.h"
#include "net/HttpReasonPhrase.h"
#include "net/Origin.h"
#include "net/ReplyRelease.h"
#include "sse_relay/SseMessage.h"
#include "sse_relay/StreamManagers.h"
#include "sse_relay/StreamRegistry.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const QString kNull = QStringLiteral("null");

/// Header values travel as visible ASCII, space and tab; anything else (a line break above all) could forge
/// headers, so such a request is refused.
bool isValidHeaderValue(const QString& value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u != u'\t' && (u < 0x20 || u > 0x7E))
            return false;
    }
    return true;
}

/// Why the request cannot be sent, or nullopt.
std::optional<QString> requestProblem(const QUrl& url, const SseStream::Request& request,
                                      const QStringList& allowedOrigins)
{
    if (!url.isValid())
        return QStringLiteral("invalid URL: %1").arg(url.errorString());
    if (url.isRelative())
        return QStringLiteral("invalid URL: relative URL without a base");
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return QStringLiteral("invalid URL: unsupported scheme \"%1\"").arg(url.scheme());
    if (url.host().isEmpty())
        return QStringLiteral("invalid URL: empty host");
    if (!isValidHeaderValue(request.token))
        return QStringLiteral("invalid header value for Authorization");
    if (request.lastEventId && !isValidHeaderValue(*request.lastEventId))
        return QStringLiteral("invalid header value for Last-Event-ID");
    // The request carries the page's bearer token: it goes to the service and nowhere else a page might name.
    if (const QString origin = Origin::ofHttpUrl(url); !allowedOrigins.contains(origin))
        return SseStream::originRefused(origin);
    return std::nullopt;
}

} // namespace

SseStream::SseStream(Request request, std::shared_ptr<StreamControl> control, Services services, Responder respond,
                     QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_control(std::move(control))
    , m_services(std::move(services))
    , m_respond(std::move(respond))
{
}

SseStream::~SseStream()
{
    // Only reached before finish() when the network thread shuts down with the program; the reply then has
    // nowhere to go.
    if (m_reply)
        m_reply->disconnect(this);
}

QString SseStream::statusFailure(int statusCode)
{
    return QStringLiteral("SSE request failed: ") + httpStatusText(statusCode);
}

QString SseStream::originRefused(const QString& origin)
{
    return QStringLiteral("SSE request refused: %1 is not the service's origin").arg(origin);
}

void SseStream::start()
{
    m_control->relay = this;
    if (m_control->cancelled) {
        endQuietly();
        return;
    }

    m_url = QUrl(m_request.url, QUrl::StrictMode);
    if (const std::optional<QString> problem = requestProblem(m_url, m_request, *m_services.allowedOrigins)) {
        failRequest(*problem);
        return;
    }

    QNetworkRequest request(m_url);
    // The order of these headers is part of the wire contract.
    request.setRawHeader("Authorization", "Bearer " + m_request.token.toLatin1());
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    if (m_request.lastEventId)
        request.setRawHeader("Last-Event-ID", m_request.lastEventId->toLatin1());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects stay on the same origin: the bearer token must not follow the request to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(0); // a live stream may be quiet for as long as it likes

    m_manager = m_services.managers->acquire(m_url);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &SseStream::onHead);
    connect(m_reply, &QNetworkReply::readyRead, this, &SseStream::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &SseStream::onFinished);
}

void SseStream::cancelRequested()
{
    if (m_state == State::Finished)
        return;
    if (m_state == State::Open && !superseded())
        endBody(std::nullopt);
    else
        endQuietly();
}

void SseStream::onHead()
{
    if (m_state != State::Registered || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    // A redirect the policy lets through is followed and its final answer comes later. Qt announces the 30x head
    // before it sets the redirect-target attribute, so the Location header is what tells; a redirect the policy
    // refuses (another origin) ends the reply with an error and is reported below.
    if (code >= 300 && code < 400 && m_reply->hasRawHeader("Location") && m_reply->error() == QNetworkReply::NoError)
        return;
    if (m_control->cancelled) {
        endQuietly();
        return;
    }
    if (code == 401) {
        failRequest(QStringLiteral("SSE_UNAUTHORIZED"));
    } else if (code >= 200 && code <= 299) {
        m_state = State::Open;
        emitEvent(":open", kNull);
        if (m_reply && m_reply->bytesAvailable() > 0)
            onReadyRead();
    } else {
        failRequest(statusFailure(code));
    }
}

void SseStream::onReadyRead()
{
    if (m_state == State::Registered)
        onHead();
    if (m_state != State::Open || !m_reply)
        return;
    // An item that arrives after cancellation is dropped unprocessed: none of its events reach the page.
    if (m_control->cancelled) {
        cancelRequested();
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    QList<SseMessage> messages;
    const SseParser::Status status = m_parser.feed(chunk, messages);
    if (!messages.isEmpty()) {
        // All the events of one read go to the page together: one hop to the main thread and one message to the
        // page instead of one each (see EventSink::emitEventsJsonTo).
        QStringList payloads;
        payloads.reserve(messages.size());
        for (const SseMessage& message : std::as_const(messages))
            payloads.append(message.toJson());
        m_services.events.emitEventsJsonTo(m_request.window,
                                           QStringLiteral("sse:") + m_request.streamId + QLatin1String(":message"),
                                           payloads);
    }
    if (status != SseParser::Status::Ok) {
        const QString text = SseParser::describe(status);
        qWarning().noquote() << "[sse]" << m_request.streamId << text << "- closing the stream";
        endBody(text);
    }
}

void SseStream::onFinished()
{
    if (m_state == State::Finished || !m_reply)
        return;
    if (m_state == State::Registered) {
        onHead();
        if (m_state == State::Open) {
            onFinished();
        } else if (m_state == State::Registered) {
            // No usable answer at all: refused, unreachable, TLS, a redirect refused by policy…
            failRequest(m_reply->errorString());
        }
        return;
    }
    if (m_reply->bytesAvailable() > 0)
        onReadyRead();
    if (m_state != State::Open)
        return;
    if (m_control->cancelled) {
        cancelRequested();
        return;
    }
    const bool broken = m_reply->error() != QNetworkReply::NoError;
    endBody(broken ? std::optional<QString>(m_reply->errorString()) : std::nullopt);
}

void SseStream::failRequest(const QString& text)
{
    m_services.registry->removeIfCurrent(m_request.streamId, m_control.get());
    if (!superseded())
        emitEvent(":error", SseMessage::jsonString(text));
    finish();
}

void SseStream::endBody(const std::optional<QString>& error)
{
    // A partial line and an event whose blank line never came are dropped with the parser.
    m_services.registry->removeIfCurrent(m_request.streamId, m_control.get());
    if (!superseded()) {
        if (error)
            emitEvent(":error", SseMessage::jsonString(*error));
        emitEvent(":close", kNull);
    }
    finish();
}

void SseStream::endQuietly()
{
    m_services.registry->removeIfCurrent(m_request.streamId, m_control.get());
    finish();
}

void SseStream::finish()
{
    m_state = State::Finished;
    releaseReply();
    if (m_respond) {
        const Responder respond = std::move(m_respond);
        m_respond = nullptr;
        respond(CommandReply::success());
    }
    deleteLater();
}

void SseStream::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    abortAndDeleteLater(reply);
    m_services.managers->release(m_manager, m_url);
    m_manager = nullptr;
}

void SseStream::emitEvent(const char* suffix, const QString& payloadJson)
{
    // An id with characters event names do not admit makes every emit fail; the relay runs on regardless.
    m_services.events.emitEventJsonTo(m_request.window,
                                      QStringLiteral("sse:") + m_request.streamId + QLatin1String(suffix), payloadJson);
}

bool SseStream::superseded() const
{
    return m_control->superseded;
}
