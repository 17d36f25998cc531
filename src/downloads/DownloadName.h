#pragma once

#include <QByteArray>
#include <QString>

/// File names for downloads that land in the user's Downloads folder. Names come from the server or the page and
/// are untrusted: they never carry a directory, a device name, control characters or characters Windows refuses.
namespace DownloadName {

/// The longest name sanitise() leaves, in the file system's units (FileSystem::fileNameLength): what is left of the
/// 255 the file systems take is room for the media extension, " (n)" and ".part".
constexpr qsizetype kMaxNameLength = 200;

/// `name` made safe as one file name in any folder on Windows and Linux; empty when nothing usable is left. Long
/// names are cut to 120 characters and to kMaxNameLength in the file system's own count.
QString sanitise(const QString& name);

/// The file name a Content-Disposition header gives (`filename*=UTF-8''…` wins over `filename=`), unsanitised;
/// empty when it gives none.
QString fromContentDisposition(const QByteArray& header);

/// ".wav", ".ogg", ".webm", ".mp4", ".mp3", ".m4a" or ".flac" for an audio or video Content-Type; empty for any
/// other (a recording of another type is refused).
QString extensionFor(const QByteArray& contentType);

/// The name to save under: the server's name, else the page's suggestion, else "recording"; sanitised, with the
/// extension of the content type added when the name has none.
QString choose(const QByteArray& contentDisposition, const QString& suggested, const QByteArray& contentType);

/// `name` itself for 0, else "name (1).ext", "name (2).ext", …
QString numbered(const QString& name, int n);

} // namespace DownloadName
