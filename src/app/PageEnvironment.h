#pragma once

#include <QUrl>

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
};
