#include "app/ContentPolicy.h"

#include <QRegularExpression>

namespace ContentPolicy {

QByteArray forServiceOrigins(const QStringList& serviceOrigins)
{
    const QByteArray service = serviceOrigins.join(QLatin1Char(' ')).toUtf8();
    auto withService = [&service](const char* sources) {
        return service.isEmpty() ? QByteArray(sources) : QByteArray(sources) + ' ' + service;
    };
    // Images and media may come from the service's storage anywhere on https (avatars, recordings); they cannot
    // run code. Everything that can run or send data stays with the app and the service.
    const QList<QByteArray> directives = {
        "default-src 'self'",
        "script-src 'self'",
        "script-src-attr 'none'",
        "style-src 'self' 'unsafe-inline'",
        "img-src " + withService("'self' data: blob: https:"),
        "media-src " + withService("'self' blob: https:"),
        "font-src 'self' data:",
        "connect-src " + withService("'self'"),
        "worker-src 'self'",
        "frame-src 'none'",
        "child-src 'none'",
        "object-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
    };
    QByteArray policy;
    for (const QByteArray& directive : directives) {
        if (!policy.isEmpty())
            policy += "; ";
        policy += directive;
    }
    return policy;
}

QByteArray applyTo(const QByteArray& html, const QByteArray& policy)
{
    QByteArray escaped = policy;
    escaped.replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;");
    const QByteArray meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escaped + "\">";
    static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(QString::fromLatin1(html));
    if (!match.hasMatch())
        return meta + html; // a document without a head gets one implied around the element
    QByteArray out = html;
    out.insert(match.capturedEnd(), meta);
    return out;
}

} // namespace ContentPolicy
