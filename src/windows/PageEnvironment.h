#pragma once

#include <QUrl>

#include <functional>

class Dispatcher;
class EventHub;
class PageScripts;
class QWebEngineProfile;

/// What every window's page is built from: the shared profile, the root of the embedded web UI, the dispatcher
/// its bridge calls, the hub its events come from and the scripts it gets at document creation.
struct PageEnvironment
{
    QWebEngineProfile* profile = nullptr;
    QUrl root; ///< e.g. app://localhost/
    const Dispatcher* dispatcher = nullptr;
    EventHub* hub = nullptr;
    const PageScripts* scripts = nullptr;
    /// Opens an address the user clicked that lies outside the app, in the system browser.
    std::function<void(const QUrl&)> openExternal;
};
