#include "app/AppConfig.h"

#include "config/BuildConfig.h"
#if HALVERN_DEV_UPDATE_KEY
#include "config/DevUpdateKey.h"
#endif

namespace {
QString setting(const QProcessEnvironment& env, const char* name, const char* compiled)
{
    const QString key = QString::fromLatin1(name);
    return env.contains(key) ? env.value(key) : QString::fromUtf8(compiled);
}
} // namespace

AppConfig AppConfig::fromBuild(const QProcessEnvironment& environment)
{
    AppConfig c;
    c.apiBaseUrl = setting(environment, "HALVERN_API_BASE_URL", BuildConfig::apiBaseUrl);
    c.webAppBaseUrl = setting(environment, "HALVERN_WEB_APP_BASE_URL", BuildConfig::webAppBaseUrl);
    c.updateManifestUrl = setting(environment, "HALVERN_UPDATE_MANIFEST_URL", BuildConfig::updateManifestUrl);
#if HALVERN_DEV_UPDATE_KEY
    c.updatePublicKey = setting(environment, "HALVERN_UPDATE_PUBLIC_KEY", DevUpdateKey::publicKey);
#else
    c.updatePublicKey = setting(environment, "HALVERN_UPDATE_PUBLIC_KEY", BuildConfig::updatePublicKey);
#endif
    c.analyticsKey = setting(environment, "HALVERN_ANALYTICS_KEY", BuildConfig::analyticsKey);
    return c;
}
