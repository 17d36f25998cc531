#include "auth_bridge/SuccessPage.h"

#include <QFile>
#include <QString>

// The white wordmark is the page's own "/logos/halvern-white.svg", compiled in as a resource, so the browser
// page and the app show the same artwork from one file.
static QByteArray loadWordmark()
{
    Q_INIT_RESOURCE(app);
    QFile file(QStringLiteral(":/app/halvern-white.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

namespace {

const QByteArray& wordmark()
{
    static const QByteArray svg = loadWordmark();
    return svg;
}


const char kCheckMark[] =
    "<svg width=\"28\" height=\"28\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#22c55e\" stroke-width=\"2.5\" "
    "stroke-linecap=\"round\" stroke-linejoin=\"round\" aria-hidden=\"true\"><polyline points=\"20 6 9 17 4 "
    "12\"/></svg>";

const char kStyle[] =
    "*{box-sizing:border-box;margin:0;padding:0}"
    "html,body{height:100%}"
    "body{min-height:100vh;display:flex;align-items:center;justify-content:center;padding:24px;overflow:hidden;"
    "background:linear-gradient(135deg,#0f172a 0%,#1e293b 50%,#0f172a 100%);"
    "font-family:-apple-system,BlinkMacSystemFont,'Segoe UI',sans-serif;color:#f1f5f9}"
    ".orb{position:fixed;border-radius:50%;pointer-events:none;animation:pulse 3s ease-in-out infinite}"
    ".orb-top{width:400px;height:400px;top:-80px;right:-80px;background:rgba(100,116,139,.12)}"
    ".orb-bottom{width:360px;height:360px;bottom:-80px;left:-80px;background:rgba(71,85,105,.12);"
    "animation-delay:.8s}"
    "@keyframes pulse{0%,100%{opacity:.6;transform:scale(1)}50%{opacity:1;transform:scale(1.04)}}"
    ".card{position:relative;width:100%;max-width:420px;padding:48px 40px;text-align:center;"
    "background:rgba(15,23,42,.95);backdrop-filter:blur(20px);-webkit-backdrop-filter:blur(20px);"
    "border:1px solid rgba(255,255,255,.07);border-radius:16px;box-shadow:0 25px 60px rgba(0,0,0,.5)}"
    ".logo{margin-bottom:36px}"
    ".logo svg{display:block;height:36px;width:auto;margin:0 auto}"
    ".check{display:flex;align-items:center;justify-content:center;width:64px;height:64px;margin:0 auto 24px;"
    "border-radius:50%;background:rgba(34,197,94,.12)}"
    "h1{font-size:24px;font-weight:700;color:#f1f5f9;margin-bottom:8px}"
    "p{font-size:15px;color:#94a3b8;line-height:1.6;margin-bottom:8px}"
    ".footer{margin-top:32px;padding-top:20px;border-top:1px solid rgba(255,255,255,.06);"
    "font-size:12px;font-weight:500;color:#475569}";

} // namespace

namespace SuccessPage {

QByteArray body()
{
    // The title's em dash is written as an escape so the bytes do not depend on the source file's encoding.
    const QString html = QStringLiteral("<!DOCTYPE html>\n"
                                        "<html lang=\"en\">\n"
                                        "<head>\n"
                                        "<meta charset=\"utf-8\">\n"
                                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                        "<title>Halvern \u2014 Sign in successful</title>\n"
                                        "<style>%1</style>\n"
                                        "</head>\n"
                                        "<body>\n"
                                        "<div class=\"orb orb-top\"></div>\n"
                                        "<div class=\"orb orb-bottom\"></div>\n"
                                        "<main class=\"card\">\n"
                                        "<div class=\"logo\">%2</div>\n"
                                        "<div class=\"check\">%3</div>\n"
                                        "<h1>Sign in successful</h1>\n"
                                        "<p>You're signed in to Halvern Desktop.<br>"
                                        "You can close this tab and return to the app.</p>\n"
                                        "<div class=\"footer\">AI Sales Coach Platform</div>\n"
                                        "</main>\n"
                                        // The callback's query holds the device token: the page's own history
                                        // entry is replaced by the bare path, so the token does not stay in the
                                        // browser's history (or the address bar) once the page is shown.
                                        "<script>history.replaceState(null,'',location.pathname);"
                                        "setTimeout(function(){window.close();},12000);</script>\n"
                                        "</body>\n"
                                        "</html>\n")
                             .arg(QLatin1String(kStyle), QString::fromUtf8(wordmark()), QLatin1String(kCheckMark));
    return html.toUtf8();
}

QByteArray reply()
{
    const QByteArray page = body();
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: ") +
           QByteArray::number(page.size()) +
           QByteArrayLiteral("\r\n"
                             "Connection: close\r\n"
                             "\r\n") +
           page;
}

QByteArray refusalReply()
{
    const QByteArray page = QByteArrayLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                              "<title>Halvern</title></head><body><p>This address only takes the "
                                              "browser's sign-in callback.</p></body></html>\n");
    return QByteArrayLiteral("HTTP/1.1 400 Bad Request\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: ") +
           QByteArray::number(page.size()) +
           QByteArrayLiteral("\r\n"
                             "Connection: close\r\n"
                             "\r\n") +
           page;
}

} // namespace SuccessPage
