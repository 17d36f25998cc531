#include "updater/UpdateManifest.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace {

QString field(const QString& name)
{
    return QStringLiteral("the update manifest has no valid \"%1\"").arg(name);
}

} // namespace

QString UpdateManifest::currentPlatform()
{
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
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

std::variant<UpdateManifest, QString> UpdateManifest::parse(const QByteArray& json, const QString& platform)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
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
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        return field(QStringLiteral("notes"));
    m.notes = notes.toString();
    const QJsonValue date = root.value(QStringLiteral("pub_date"));
    if (!date.isUndefined() && !date.isNull()) {
        if (!date.isString() || !QDateTime::fromString(date.toString(), Qt::ISODate).isValid())
            return field(QStringLiteral("pub_date"));
        m.pubDate = date.toString();
    }

    const QJsonObject entry = root.value(QStringLiteral("platforms")).toObject().value(platform).toObject();
    if (entry.isEmpty())
        return QStringLiteral("the update manifest offers nothing for %1").arg(platform);
    const QString url = entry.value(QStringLiteral("url")).toString();
    m.url = QUrl(url, QUrl::StrictMode);
    if (url.isEmpty() || !m.url.isValid())
        return field(QStringLiteral("url"));
    if (!isAllowedSource(m.url))
        return QStringLiteral("the update URL must use https: %1").arg(m.url.toDisplayString());
    m.signature = entry.value(QStringLiteral("signature")).toString();
    if (m.signature.trimmed().isEmpty())
        return field(QStringLiteral("signature"));
    return m;
}
