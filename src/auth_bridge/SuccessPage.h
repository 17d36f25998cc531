#pragma once

#include <QByteArray>

/// What the sign-in listener answers the browser, whatever the request was.
namespace SuccessPage {

/// The "Sign in successful" HTML document, UTF-8.
QByteArray body();

/// The whole HTTP reply: status line, headers (Content-Length in bytes of the UTF-8 body) and the body.
QByteArray reply();

} // namespace SuccessPage
