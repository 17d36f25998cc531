#pragma once

#include "auth_bridge/BrowserOpener.h"
#include "auth_bridge/SignInListener.h"

#include <QThreadPool>

#include <memory>

class EventSink;
class ListenerSet;

/// The sign-in bridge: one-shot loopback listeners that hand the browser's callback as the host event "oauth://url"
/// to the window that started the sign-in. Each call makes its own listener on its own pool thread; nothing is shared
/// between them.
class AuthBridge
{
public:
    struct Started
    {
        quint16 port = 0;
        QString error; ///< empty on success
        bool ok() const { return error.isEmpty(); }
    };

    AuthBridge(EventSink& events, BrowserOpener opener, SignInListener::Limits limits = {});
    /// Wakes and joins every listener still waiting for its browser.
    ~AuthBridge();

    /// Starts a listener for the window labelled `window` and opens `bridgeUrl` (trailing "/" removed) + "?port=" +
    /// the port in the browser.
    /// Fails with the OS error text when the listener cannot be bound, or with the opener's text (the listener
    /// then keeps waiting).
    Started startDesktopAuth(const QString& bridgeUrl, const QString& window);
    /// Starts a listener for the window labelled `window` without opening a browser.
    Started startOAuthServer(const QString& window);

    static QString browserAddress(const QString& bridgeUrl, quint16 port);

    /// Listeners that may wait for their browser at once, each on its own thread; one more reclaims the oldest.
    static constexpr int maxWaitingListeners = 64;

private:
    EventSink& m_events;
    BrowserOpener m_opener;
    SignInListener::Limits m_limits;
    std::shared_ptr<ListenerSet> m_sockets;
    QThreadPool m_pool;
};
