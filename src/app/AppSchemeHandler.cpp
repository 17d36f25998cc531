#include "app/AppSchemeHandler.h"

#include "app/ContentPolicy.h"
#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

AppSchemeHandler::AppSchemeHandler(AppAssets assets, QByteArray contentPolicy, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_assets(std::move(assets))
    , m_contentPolicy(std::move(contentPolicy))
{
}

void AppSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme app(scheme);
    app.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    app.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Secure: the page is a secure context (local storage, crypto.subtle, no mixed-content surprises).
    // CORS-enabled: the page's module scripts and fonts load from its own origin through CORS.
    app.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(app);
}

QUrl AppSchemeHandler::rootUrl()
{
    return QUrl(QStringLiteral("app://localhost/"));
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const auto asset = m_assets.resolve(job->requestUrl().path());
    if (!asset) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile file(asset->filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The buffer belongs to the job, which the engine deletes when it is done reading.
    auto* buffer = new QBuffer(job);
    QByteArray bytes = file.readAll();
    if (asset->mimeType == "text/html")
        bytes = ContentPolicy::applyTo(bytes, m_contentPolicy);
    buffer->setData(bytes);
    job->reply(asset->mimeType, buffer);
}
