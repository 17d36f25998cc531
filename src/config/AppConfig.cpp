#include "config/AppConfig.h"

#include "config/BuildConfig.h"
#include "net/Origin.h"
#if HALVERN_DEV_UPDATE_KEY
#include "config/DevUpdateKey.h"
#endif

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

namespace {

const char* const kOverridable[] = {
    "HALVERN_API_BASE_URL",      "HALVERN_WEB_APP_BASE_URL", "HALVERN_UPDATE_MANIFEST_URL",
    "HALVERN_UPDATE_PUBLIC_KEY", "HALVERN_ANALYTICS_KEY",    "HALVERN_EXTRA_LOOPBACK_ORIGINS",
};

QString setting(const QProcessEnvironment& env, bool useEnvironment, const char* name, const char* compiled)
{
    const QString key = QString::fromLatin1(name);
    return useEnvironment && env.contains(key) ? env.value(key) : QString::fromUtf8(compiled);
}

QStringList loopbackOrigins(const QString& text)
{
    QStringList origins;
    for (const QString& item : text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        const QString origin = Origin::ofHttpUrl(item);
        if (!origin.isEmpty() && Origin::isLoopbackHost(QUrl(item).host()))
            origins.append(origin);
        else
            std::fprintf(stderr, "[config] ignored extra origin %s: only loopback origins may be added\n",
                         qPrintable(item));
    }
    return origins;
}

} // namespace

AppConfig AppConfig::fromBuild(const QProcessEnvironment& environment)
{
    return fromBuild(environment, BuildConfig::developmentBuild);
}

AppConfig AppConfig::fromBuild(const QProcessEnvironment& environment, bool developmentBuild)
{
    if (!developmentBuild) {
        // Said once per run: whoever set the variable learns why it had no effect.
        static bool told = false;
        for (const char* name : kOverridable) {
            if (!told && environment.contains(QString::fromLatin1(name))) {
                told = true;
                qWarning().noquote() << "[config] release build: HALVERN_* environment settings are ignored";
            }
        }
    }
    const bool env = developmentBuild;
    AppConfig c;
    c.apiBaseUrl = setting(environment, env, "HALVERN_API_BASE_URL", BuildConfig::apiBaseUrl);
    c.webAppBaseUrl = setting(environment, env, "HALVERN_WEB_APP_BASE_URL", BuildConfig::webAppBaseUrl);
    c.updateManifestUrl = setting(environment, env, "HALVERN_UPDATE_MANIFEST_URL", BuildConfig::updateManifestUrl);
#if HALVERN_DEV_UPDATE_KEY
    c.updatePublicKey = setting(environment, env, "HALVERN_UPDATE_PUBLIC_KEY", DevUpdateKey::publicKey);
#else
    c.updatePublicKey = setting(environment, env, "HALVERN_UPDATE_PUBLIC_KEY", BuildConfig::updatePublicKey);
#endif
    c.analyticsKey = setting(environment, env, "HALVERN_ANALYTICS_KEY", BuildConfig::analyticsKey);
    if (env)
        c.extraLoopbackOrigins = loopbackOrigins(environment.value(QStringLiteral("HALVERN_EXTRA_LOOPBACK_ORIGINS")));
    for (const QString& item : QString::fromUtf8(BuildConfig::recordingStorageOrigins)
                                   .split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        const QString origin = Origin::ofHttpUrl(item);
        if (!origin.isEmpty() && origin.startsWith(QLatin1String("https://")))
            c.recordingStorageOrigins.append(origin);
    }
    return c;
}

QStringList AppConfig::serviceOrigins() const
{
    QStringList origins;
    if (const QString api = Origin::ofHttpUrl(apiBaseUrl); !api.isEmpty())
        origins.append(api);
    for (const QString& extra : extraLoopbackOrigins)
        if (!origins.contains(extra))
            origins.append(extra);
    return origins;
}

QStringList AppConfig::recordingOrigins() const
{
    QStringList origins = serviceOrigins();
    for (const QString& storage : recordingStorageOrigins)
        if (!origins.contains(storage))
            origins.append(storage);
    return origins;
}
