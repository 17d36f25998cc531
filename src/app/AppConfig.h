#pragma once

#include <QProcessEnvironment>
#include <QString>

/// The build-time settings the host and the page need. Each has an environment variable of the same name
/// (HALVERN_API_BASE_URL, …) that overrides the compiled value, for development and tests.
struct AppConfig
{
    QString apiBaseUrl;
    QString webAppBaseUrl;
    QString updateManifestUrl;
    QString updatePublicKey;
    QString analyticsKey;

    static AppConfig fromBuild(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
};
