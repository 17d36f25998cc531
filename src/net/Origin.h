#pragma once

#include <QString>
#include <QUrl>

/// Web origins as a browser writes them: "scheme://host[:port]", lower case, default ports left out.
namespace Origin {

/// The origin of an http(s) URL; empty for anything else (other schemes, relative or broken URLs).
QString ofHttpUrl(const QUrl& url);
QString ofHttpUrl(const QString& url);

/// localhost, 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString& host);

} // namespace Origin
