#include "app/AppAssets.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

AppAssets::AppAssets(const QString& root)
    : m_root(root)
{
}

bool AppAssets::hasEntryDocument() const
{
    return QFileInfo(m_root + QStringLiteral("/index.html")).isFile();
}

QByteArray AppAssets::mimeTypeFor(const QString& fileName)
{
    // The types the engine must get right (modules refuse to run as text/plain); the MIME database does the rest.
    static const QHash<QString, QByteArray> known = {
        {QStringLiteral("html"), "text/html"},        {QStringLiteral("js"), "text/javascript"},
        {QStringLiteral("mjs"), "text/javascript"},   {QStringLiteral("css"), "text/css"},
        {QStringLiteral("json"), "application/json"}, {QStringLiteral("map"), "application/json"},
        {QStringLiteral("svg"), "image/svg+xml"},     {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("webp"), "image/webp"},       {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("woff"), "font/woff"},        {QStringLiteral("woff2"), "font/woff2"},
        {QStringLiteral("ttf"), "font/ttf"},          {QStringLiteral("wasm"), "application/wasm"},
        {QStringLiteral("txt"), "text/plain"},        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("mp4"), "video/mp4"},         {QStringLiteral("webm"), "video/webm"},
    };
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (const auto it = known.constFind(suffix); it != known.constEnd())
        return it.value();
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name().toUtf8() : QByteArray("application/octet-stream");
}

std::optional<AppAssets::Asset> AppAssets::resolve(const QString& urlPath) const
{
    // Normalise "/a/../b" and refuse anything that would climb above the root.
    QString path = QDir::cleanPath(QLatin1Char('/') + urlPath);
    if (path.startsWith(QLatin1String("/..")))
        return std::nullopt;
    if (path == QLatin1String("/"))
        path = QStringLiteral("/index.html");
    QString filePath = m_root + path;
    if (!QFileInfo(filePath).isFile()) {
        // A history route such as /widget/abc has no file of its own: the entry document serves it, whatever its
        // last segment looks like (meeting ids may hold dots: /live/abc.def). Only a missing file under the
        // bundle's own asset folder stays missing, so a broken script or style link is a 404 and not a page.
        if (path.startsWith(QLatin1String("/assets/")))
            return std::nullopt;
        filePath = m_root + QStringLiteral("/index.html");
        if (!QFileInfo(filePath).isFile())
            return std::nullopt;
    }
    return Asset{filePath, mimeTypeFor(filePath)};
}
