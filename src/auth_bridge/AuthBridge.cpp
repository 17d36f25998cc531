#include "auth_bridge/AuthBridge.h"

#include "auth_bridge/ListenerSet.h"
#include "auth_bridge/SignInListener.h"

AuthBridge::AuthBridge(EventSink& events, BrowserOpener opener, SignInListener::Limits limits)
    : m_events(events)
    , m_opener(std::move(opener))
    , m_limits(limits)
    , m_sockets(std::make_shared<ListenerSet>())
{
    // A listener holds its thread until its browser calls back or it is reclaimed; each sign-in press adds one.
    // The pool only starts threads on demand, and one spare thread lets a new listener start while a reclaimed
    // one is still winding down.
    m_pool.setObjectName(QStringLiteral("sign-in listeners"));
    m_pool.setMaxThreadCount(maxWaitingListeners + 1);
}

AuthBridge::~AuthBridge()
{
    m_sockets->shutDown();
    m_pool.waitForDone();
}

QString AuthBridge::browserAddress(const QString& bridgeUrl, quint16 port)
{
    QString base = bridgeUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("?port=") + QString::number(port);
}

AuthBridge::Started AuthBridge::startOAuthServer(const QString& window)
{
    const LoopbackSocket::Bound bound = LoopbackSocket::listenOnLoopback();
    if (!bound.listener)
        return {0, bound.error};
    const LoopbackSocket::Listener listener = *bound.listener;
    // The newest press is the one the user is waiting on: presses long forgotten make room for it.
    m_sockets->reclaimOldestBeyond(maxWaitingListeners - 1);
    if (!m_sockets->addWaiting(listener.handle)) {
        LoopbackSocket::close(listener.handle);
        return {0, QStringLiteral("the sign-in bridge is shutting down")};
    }
    m_pool.start(new SignInListener(listener, window, m_events, m_sockets, m_limits));
    return {listener.port, {}};
}

AuthBridge::Started AuthBridge::startDesktopAuth(const QString& bridgeUrl, const QString& window)
{
    const Started started = startOAuthServer(window);
    if (!started.ok())
        return started;
    // Tolerant parsing keeps the address as composed; the web app's URL is the page's own setting.
    const QUrl address(browserAddress(bridgeUrl, started.port));
    if (const std::optional<QString> error = m_opener(address))
        return {started.port, *error};
    return started;
}
