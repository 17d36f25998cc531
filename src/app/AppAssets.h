#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The embedded web UI as files under one root (":/ui" in the program, any directory in tests), and how a request
/// path maps onto them: "/" is index.html, an existing file is itself, a missing file under "/assets/" is nothing,
/// and every other path is a history route that gets index.html.
class AppAssets
{
public:
    explicit AppAssets(const QString& root);

    struct Asset
    {
        QString filePath;
        QByteArray mimeType;
    };

    QString root() const { return m_root; }
    /// nullopt when nothing is served for `urlPath` (a missing file, or a path that tries to leave the root).
    std::optional<Asset> resolve(const QString& urlPath) const;
    bool hasEntryDocument() const;

    static QByteArray mimeTypeFor(const QString& fileName);

private:
    QString m_root;
};
