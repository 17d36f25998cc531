/*
 * Builds a top-level web view from its options: the window flags, a confined page with its own web
 * channel and bridge object, the start script, the sizes and the first load of the route. Later
 * calls change the flags or the resizability in place. A flag change replaces the native window,
 * so that path restores the window's visibility and geometry afterwards. An accepted close is
 * reported once through closed().
 */
#include "windows/WebWindow.h"

#include "bridge/BridgeObject.h"
#include "windows/AppPage.h"
#include "windows/PageEnvironment.h"
#include "windows/PageScripts.h"

#include <QCloseEvent>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

WebWindow::WebWindow(const WindowOptions& options, const PageEnvironment& environment)
    : m_label(options.label)
{
    // Once a close is accepted the widget deletes itself, which is why closeEvent announces it
    // through closed().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(options.title);

    Qt::WindowFlags flags = options.tool ? Qt::Tool : Qt::Window;
    if (options.frameless)
        flags |= Qt::FramelessWindowHint;
    if (options.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);

    auto* page = new AppPage(environment.profile, environment.openExternal, this);
    if (options.transparent) {
        // Whatever the page leaves unpainted shows the desktop behind the window.
        setAttribute(Qt::WA_TranslucentBackground);
        page->setBackgroundColor(Qt::transparent);
    }

    auto* channel = new QWebChannel(page);
    m_bridge = new BridgeObject(m_label, *environment.dispatcher, *environment.hub, channel);
    // Calls and events pass only while the page shows the app itself, whatever else reaches the channel.
    m_bridge->setCallerCheck([page] { return page->showsApp(); });
    channel->registerObject(QStringLiteral("bridge"), m_bridge);
    page->setWebChannel(channel);
    setPage(page);

    // Registered before the load below, so the very first document already gets the start script.
    addDocumentScript(QStringLiteral("halvern-start"), environment.scripts->startScript(m_label));

    if (!options.minimumSize.isEmpty())
        setMinimumSize(options.minimumSize);
    resize(options.size);
    if (options.position)
        move(*options.position);
    // Applied after the resize, because making the window fixed freezes whatever size it has at
    // that moment.
    if (!options.resizable)
        setResizable(false);

    load(environment.root.resolved(QUrl(options.route)));
}

void WebWindow::addDocumentScript(const QString& name, const QString& source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page()->scripts().insert(script);
}

void WebWindow::closeEvent(QCloseEvent* event)
{
    QWebEngineView::closeEvent(event);
    // m_closed keeps closed() to a single emission even if another close event is accepted later.
    if (event->isAccepted() && !m_closed) {
        m_closed = true;
        Q_EMIT closed();
    }
}

void WebWindow::setWindowFlagKeepingVisibility(Qt::WindowType flag, bool on)
{
    // An unchanged flag returns early, so the native window is not re-created and
    // nativeWindowRecreated is not emitted.
    if (windowFlags().testFlag(flag) == on)
        return;
    // Changing window flags re-creates the native window and hides it; put it back as it was.
    const bool wasVisible = isVisible();
    const QRect geometryBefore = geometry();
    setWindowFlag(flag, on);
    setGeometry(geometryBefore);
    if (wasVisible)
        show();
    Q_EMIT nativeWindowRecreated();
}

void WebWindow::setAlwaysOnTop(bool onTop)
{
    setWindowFlagKeepingVisibility(Qt::WindowStaysOnTopHint, onTop);
}

bool WebWindow::isAlwaysOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool WebWindow::isDecorated() const
{
    return !windowFlags().testFlag(Qt::FramelessWindowHint);
}

void WebWindow::setResizable(bool resizable)
{
    if (resizable == m_resizable)
        return;
    m_resizable = resizable;
    if (!resizable) {
        // Saved before setFixedSize overwrites both limits, so making the window resizable again
        // restores them.
        m_minimumBeforeFixed = minimumSize();
        m_maximumBeforeFixed = maximumSize();
        setFixedSize(size());
    } else {
        setMinimumSize(m_minimumBeforeFixed);
        setMaximumSize(m_maximumBeforeFixed);
    }
}

void WebWindow::focusWindow()
{
    raise();
    activateWindow();
}

void WebWindow::reveal()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    resize(size());
    focusWindow();
}
