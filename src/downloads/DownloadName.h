#pragma once

#include <QByteArray>
#include <QString>

class QDir;

/// File names for downloads that land in the user's Downloads folder. Names come from the server or the page and
/// are untrusted: they never carry a directory, a device name, control characters or characters Windows refuses.
namespace DownloadName {

/// `name` made safe as one file name in any folder on Windows and Linux; empty when nothing usable is left.
QString sanitise(const QString& name);

/// The file name a Content-Disposition header gives (`filename*=UTF-8''…` wins over `filename=`), unsanitised;
/// empty when it gives none.
QString fromContentDisposition(const QByteArray& header);

/// ".wav", ".ogg", ".webm", ".mp4", ".mp3" or ".m4a" for a media Content-Type; empty for any other.
QString extensionFor(const QByteArray& contentType);

/// The name to save under: the server's name, else the page's suggestion, else "recording"; sanitised, with the
/// extension of the content type added when the name has none.
QString choose(const QByteArray& contentDisposition, const QString& suggested, const QByteArray& contentType);

/// `name` itself when no file of that name exists in `dir`, else "name (1).ext", "name (2).ext", …
QString unusedIn(const QDir& dir, const QString& name);

} // namespace DownloadName
