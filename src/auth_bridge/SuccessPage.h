#pragma once

#include <QByteArray>

/// What the sign-in listener answers: the success page for the browser's callback, a short refusal for anything
/// else.
namespace SuccessPage {

/// The "Sign in successful" HTML document, UTF-8.
QByteArray body();

/// The whole HTTP reply: status line, headers (Content-Length in bytes of the UTF-8 body) and the body.
QByteArray reply();

/// "400 Bad Request" with a one-line page, for a request that is not the sign-in callback.
QByteArray refusalReply();

} // namespace SuccessPage
