#include "windows/PageScripts.h"

#include "bridge/Json.h"

#include <QFile>
#include <QJsonObject>

PageScripts::PageScripts(AppConfig config, QString os, bool captureProtectionSupported)
    : m_config(std::move(config))
    , m_os(std::move(os))
    , m_captureProtectionSupported(captureProtectionSupported)
{
}

QString PageScripts::webChannelScript()
{
    // A compiled-in resource never changes, so every window shares one read of it.
    static const QString script = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
}

QString PageScripts::contextMenuSuppression()
{
    return QStringLiteral("document.addEventListener('contextmenu', function(e){ e.preventDefault(); }, true);");
}

QString PageScripts::startScript(const QString& label) const
{
    const QJsonObject config{
        {QStringLiteral("apiBaseUrl"), m_config.apiBaseUrl},
        {QStringLiteral("webAppBaseUrl"), m_config.webAppBaseUrl},
        {QStringLiteral("updateManifestUrl"), m_config.updateManifestUrl},
        {QStringLiteral("analyticsKey"), m_config.analyticsKey},
    };
    const QJsonObject platform{
        {QStringLiteral("os"), m_os},
        {QStringLiteral("captureProtectionSupported"), m_captureProtectionSupported},
    };
    // The values are embedded as JSON literals, so no setting can break out of the script. Qt's qwebchannel.js
    // lives inside the same function, so QWebChannel never becomes a global, and all of it runs only in the app's
    // own documents: another site's page that ended up in the window gets neither the settings nor the bridge.
    return QStringLiteral(R"JS((function () {
  if (location.protocol !== "app:" || location.host !== "localhost") return;
  if (window.__HALVERN__) return;
%4

  var resolveBridge;
  var bridge = new Promise(function (resolve) { resolveBridge = resolve; });
  window.__HALVERN__ = {
    label: %1,
    config: Object.freeze(%2),
    platform: Object.freeze(%3),
    bridge: bridge
  };
  function connect() {
    new QWebChannel(qt.webChannelTransport, function (channel) { resolveBridge(channel.objects.bridge); });
  }
  if (typeof QWebChannel === "function" && window.qt && qt.webChannelTransport) {
    connect();
  } else {
    document.addEventListener("DOMContentLoaded", connect, { once: true });
  }
})();
)JS")
        .arg(Json::toText(label), Json::toText(config), Json::toText(platform), webChannelScript());
}
