#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/// The build-time settings the host and the page need. In a development build each has an environment variable of
/// the same name (HALVERN_API_BASE_URL, …) that overrides the compiled value, for the demo service and the tests; a
/// release build ignores them, so nothing in a user's environment can replace the service or the update key.
struct AppConfig
{
    QString apiBaseUrl;
    QString webAppBaseUrl;
    QString updateManifestUrl;
    QString updatePublicKey;
    QString analyticsKey;
    /// Development builds only: further loopback origins ("http://127.0.0.1:5173") the page and the relay may
    /// reach besides the API's, from HALVERN_EXTRA_LOOPBACK_ORIGINS (separated by commas or spaces).
    QStringList extraLoopbackOrigins;
    /// The https origins besides the API's that the service hands out recording addresses on (its storage), from
    /// the build setting HALVERN_RECORDING_STORAGE_ORIGINS; never from the environment.
    QStringList recordingStorageOrigins;

    /// The settings of this build: the environment counts only when `developmentBuild` is set.
    static AppConfig fromBuild(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    static AppConfig fromBuild(const QProcessEnvironment& environment, bool developmentBuild);

    /// The origins the page may connect to and the relay may send the bearer token to: the API base URL's origin
    /// and the extra loopback origins. Each is "scheme://host[:port]" as a browser writes an origin.
    QStringList serviceOrigins() const;
    /// Where recordings may be downloaded from: the service's origins and its storage origins.
    QStringList recordingOrigins() const;
};
