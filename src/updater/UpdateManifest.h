#pragma once

#include "updater/SemVer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <variant>

/// The update manifest: a small JSON document at the build-time manifest URL.
///
///     { "version": "0.9.0", "notes": "…", "pub_date": "2026-12-01T09:00:00Z",
///       "platforms": { "linux-x86_64": { "url": "https://…", "signature": "<minisig file, base64>" } } }
///
/// `version`, and `url` and `signature` for this platform, are required; `notes` and `pub_date` are optional.
struct UpdateManifest
{
    QString version;
    SemVer semVer;
    QString notes;
    QString pubDate;
    QUrl url;
    QString signature;

    /// Reads a manifest for `platform`; the error text says what is wrong with it.
    static std::variant<UpdateManifest, QString> parse(const QByteArray& json, const QString& platform);

    /// The platform key of this build, e.g. "linux-x86_64".
    static QString currentPlatform();

    /// Where the manifest and the payload may come from: HTTPS, or plain HTTP to this machine's loopback address
    /// (the local demo service; nothing on the network can see or change loopback traffic). The signature check
    /// stays the real protection either way.
    static bool isAllowedSource(const QUrl& url);
};
