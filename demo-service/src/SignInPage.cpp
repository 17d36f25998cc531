/*
 * Produces complete HTML documents for the desktop sign-in flow: one page names a single account
 * and has a button that posts to /auth/desktop/continue, and the other shows an error. Both go
 * through one shared template that supplies the head, inline styles and footer. Each
 * caller-supplied string is HTML-escaped before it is placed in the markup.
 */
#include "SignInPage.h"

namespace SignInPage {

namespace {

// Replaces the five characters that are special in HTML text and quoted attribute values, so a
// name such as "A<b>" is shown as written instead of being parsed as a tag.
std::string escape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string page(const std::string &title, const std::string &body)
{
    // The title is escaped here but body is inserted as given, so callers must escape any text
    // they put into it.
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + escape(title) + "</title><style>"
           "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
           "background:linear-gradient(160deg,#0d1117,#0f0a1e);color:#f1f5f9;"
           "font-family:-apple-system,BlinkMacSystemFont,'Segoe UI',sans-serif}"
           ".card{width:100%;max-width:380px;padding:40px 36px;border-radius:16px;text-align:center;"
           "background:rgba(15,23,42,.95);border:1px solid rgba(255,255,255,.07);box-shadow:0 25px 60px rgba(0,0,0,.5)}"
           "h1{font-size:22px;margin:0 0 8px}p{color:#94a3b8;font-size:14px;line-height:1.6;margin:0 0 24px}"
           ".who{display:flex;align-items:center;gap:12px;text-align:left;padding:12px 14px;margin-bottom:20px;"
           "border-radius:12px;background:rgba(255,255,255,.04)}"
           ".avatar{width:36px;height:36px;border-radius:50%;display:flex;align-items:center;justify-content:center;"
           "background:#8b5cf6;font-weight:700}"
           ".who small{display:block;color:#94a3b8}"
           "button{width:100%;padding:12px;border:0;border-radius:10px;font-size:15px;font-weight:600;color:#fff;"
           "cursor:pointer;background:linear-gradient(135deg,#8b5cf6,#3b82f6)}"
           "footer{margin-top:28px;font-size:12px;color:#475569}"
           "</style></head><body><main class=\"card\">" + body +
           "<footer>Halvern demo service</footer></main></body></html>\n";
}

} // namespace

std::string render(int port, const std::string &displayName, const std::string &email)
{
    // Uses the first byte of the display name as the avatar letter, or "?" when the name is empty.
    std::string initial = displayName.empty() ? "?" : displayName.substr(0, 1);
    // The port goes back to the server as a hidden form field, so the continue handler receives it
    // with the post.
    return page("Sign in to Halvern Desktop",
                "<h1>Sign in to Halvern Desktop</h1>"
                "<p>The desktop app is waiting for you to finish signing in.</p>"
                "<div class=\"who\"><span class=\"avatar\">" + escape(initial) + "</span><span>" +
                    escape(displayName) + "<small>" + escape(email) + "</small></span></div>"
                "<form method=\"post\" action=\"/auth/desktop/continue\">"
                "<input type=\"hidden\" name=\"port\" value=\"" + std::to_string(port) + "\">"
                "<button type=\"submit\">Continue as " + escape(displayName) + "</button></form>");
}

std::string error(const std::string &message)
{
    return page("Sign-in problem", "<h1>Sign-in problem</h1><p>" + escape(message) + "</p>");
}

} // namespace SignInPage
