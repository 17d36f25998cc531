#include "windows/AppPage.h"

#include <QDebug>

AppPage::AppPage(QWebEngineProfile* profile, ExternalOpener openExternal, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_openExternal(std::move(openExternal))
{
}

bool AppPage::isAppUrl(const QUrl& url)
{
    return url.scheme() == QLatin1String("app") && url.host() == QLatin1String("localhost") && url.port() == -1 &&
           url.userInfo().isEmpty();
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isAppUrl(url))
        return true;
    // A page with the host bridge must never show another site's document: that document would get the bridge.
    const QString scheme = url.scheme();
    const bool browsable =
        scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto");
    if (isMainFrame && type == NavigationTypeLinkClicked && browsable && m_openExternal) {
        m_openExternal(url);
        return false;
    }
    qWarning().noquote() << "[window] refused navigation away from the app to" << url.scheme() + QLatin1Char(':')
                         << url.host();
    return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    // Pages get windows only through the host's commands; window.open and target=_blank open nothing.
    qWarning().noquote() << "[window] refused a new window from the page";
    return nullptr;
}
