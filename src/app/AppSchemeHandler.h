#pragma once

#include "app/AppAssets.h"

#include <QWebEngineUrlSchemeHandler>

/// Serves the embedded web UI on app://localhost/ (see AppAssets for the path rules). HTML documents carry the
/// Content-Security-Policy they are given (see ContentPolicy).
class AppSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    static constexpr const char* scheme = "app";

    AppSchemeHandler(AppAssets assets, QByteArray contentPolicy, QObject* parent = nullptr);

    /// Declares the scheme to the engine. Must run before the QApplication is created.
    static void registerScheme();
    /// The URL of the web UI's root, app://localhost/.
    static QUrl rootUrl();

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    AppAssets m_assets;
    QByteArray m_contentPolicy;
};
