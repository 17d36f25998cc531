/*
 * Reads the update manifest JSON for one platform into an UpdateManifest, and decides which URLs
 * the manifest and the payload may come from. parse stops at the first problem and answers an
 * error text naming it. It checks, in order: the version as a semantic version, the optional notes
 * and pub_date, then the platform's url through isAllowedSource, and a signature that is not
 * blank.
 */
#include "updater/UpdateManifest.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace {

QString field(const QString& name)
{
    return QStringLiteral("the update manifest has no valid \"%1\"").arg(name);
}

// QUrl has already normalised an IP literal host to its canonical text ("127.1", "0x7f.0.0.1" and "2130706433" all
// read "127.0.0.1"; "[0:0::1]" reads "::1"), so a loopback address is recognised from that text without the
// network module: 127.0.0.0/8, ::1, and 127.0.0.0/8 mapped into IPv6.
bool isLoopbackIPv4(QStringView host)
{
    const QList<QStringView> parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return parts.first() == QLatin1String("127");
}

bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("::1"))
        return true;
    const QLatin1String mapped("::ffff:");
    if (host.startsWith(mapped))
        return isLoopbackIPv4(QStringView(host).sliced(mapped.size()));
    return isLoopbackIPv4(host);
}

} // namespace

QString UpdateManifest::currentPlatform()
{
    // Windows on ARM64 yields "windows-aarch64", the same spelling as the Linux arm key.
    QString os = QSysInfo::kernelType(); // "linux", "winnt", "darwin"
    if (os == QLatin1String("winnt"))
        os = QStringLiteral("windows");
    QString arch = QSysInfo::buildCpuArchitecture(); // "x86_64", "arm64", "i386"
    if (arch == QLatin1String("arm64"))
        arch = QStringLiteral("aarch64");
    return os + QLatin1Char('-') + arch;
}

bool UpdateManifest::isAllowedSource(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    return isLoopbackHost(url.host());
}

std::variant<UpdateManifest, QString> UpdateManifest::parse(const QByteArray& json, const QString& platform)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Malformed JSON and a top-level array both give this one error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("the update manifest is not a JSON object");
    const QJsonObject root = document.object();

    UpdateManifest m;
    m.version = root.value(QStringLiteral("version")).toString();
    const auto semVer = SemVer::parse(m.version);
    if (!semVer)
        return field(QStringLiteral("version"));
    m.semVer = *semVer;

    const QJsonValue notes = root.value(QStringLiteral("notes"));
    // Absent or null notes read as an empty string; any other non-string is refused.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        return field(QStringLiteral("notes"));
    m.notes = notes.toString();
    const QJsonValue date = root.value(QStringLiteral("pub_date"));
    if (!date.isUndefined() && !date.isNull()) {
        // A present pub_date must parse as ISO 8601; when absent, pubDate stays empty.
        if (!date.isString() || !QDateTime::fromString(date.toString(), Qt::ISODate).isValid())
            return field(QStringLiteral("pub_date"));
        m.pubDate = date.toString();
    }

    // A missing "platforms", a missing key or a non-object entry all collapse to an empty object
    // here.
    const QJsonObject entry = root.value(QStringLiteral("platforms")).toObject().value(platform).toObject();
    if (entry.isEmpty())
        return QStringLiteral("the update manifest offers nothing for %1").arg(platform);
    const QString url = entry.value(QStringLiteral("url")).toString();
    m.url = QUrl(url, QUrl::StrictMode);
    // StrictMode makes malformed text invalid instead of repaired.
    if (url.isEmpty() || !m.url.isValid())
        return field(QStringLiteral("url"));
    if (!isAllowedSource(m.url))
        return QStringLiteral("the update URL must use https: %1").arg(m.url.toDisplayString());
    m.signature = entry.value(QStringLiteral("signature")).toString();
    // Only blankness is checked here; the signature's content is not.
    if (m.signature.trimmed().isEmpty())
        return field(QStringLiteral("signature"));
    return m;
}
