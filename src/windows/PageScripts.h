#pragma once

#include "config/AppConfig.h"

#include <QString>

/// The script the host puts into every page before the app's own scripts run: Qt's qwebchannel.js and the start
/// script that defines window.__HALVERN__ (the window's label, the build settings, what the platform supports and a
/// promise of the bridge object), both only in documents of app://localhost. See docs/bridge.md.
class PageScripts
{
public:
    /// `os` and `captureProtectionSupported` come from the platform layer ("linux", "windows").
    PageScripts(AppConfig config, QString os, bool captureProtectionSupported);

    QString startScript(const QString& label) const;

    /// The text of qwebchannel.js from Qt's resources (empty when it cannot be found).
    static QString webChannelScript();
    /// Suppresses the web engine's right-click menu in the main window's page.
    static QString contextMenuSuppression();

private:
    AppConfig m_config;
    QString m_os;
    bool m_captureProtectionSupported;
};
