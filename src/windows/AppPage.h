#pragma once

#include <QWebEnginePage>

#include <functional>

/// A window's page, confined to the embedded web UI on app://localhost: no navigation of any frame leaves it. A
/// link to an http(s) or mailto address (a click, or a script setting the location: the engine reports both as a
/// link) goes to the system browser instead, as the page could ask through the opener anyway; every other way out
/// (host-side loads, redirects, drops, subframes, new windows) is refused.
class AppPage : public QWebEnginePage
{
    Q_OBJECT

public:
    using ExternalOpener = std::function<void(const QUrl& url)>;

    AppPage(QWebEngineProfile* profile, ExternalOpener openExternal, QObject* parent = nullptr);

    /// app://localhost, the one origin the bridge serves.
    static bool isAppUrl(const QUrl& url);
    /// Whether the document now in the main frame may use the bridge.
    bool showsApp() const { return isAppUrl(url()); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    ExternalOpener m_openExternal;
};
