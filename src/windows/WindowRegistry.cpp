/*
 * Tracks the process's windows through guarded pointers: create() builds each one from the stored
 * page environment, and a window's destruction removes its entry. find() and windows() skip
 * entries that are gone or report isClosed(), so a closing window frees its label before it is
 * destroyed. closeAll() deletes whatever remains, and the destructor calls it.
 */
#include "windows/WindowRegistry.h"

#include "windows/WebWindow.h"

WindowRegistry::WindowRegistry(const PageEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
{
}

WindowRegistry::~WindowRegistry()
{
    closeAll();
}

QString WindowRegistry::duplicateLabelError(const QString& label)
{
    return QStringLiteral("a window with label `%1` already exists").arg(label);
}

WebWindow* WindowRegistry::create(const WindowOptions& options, QString* error)
{
    if (find(options.label)) {
        if (error)
            *error = duplicateLabelError(options.label);
        return nullptr;
    }
    if (!m_environment.profile || !m_environment.dispatcher || !m_environment.hub || !m_environment.scripts) {
        if (error)
            *error = QStringLiteral("windows cannot be created before the application is built");
        return nullptr;
    }
    auto* window = new WebWindow(options, m_environment); // deletes itself on close (WA_DeleteOnClose)
    m_windows.append(window);
    // The label is copied into the lambda so windowClosed can name the window without reading the
    // window object.
    connect(window, &WebWindow::closed, this, [this, label = options.label] { Q_EMIT windowClosed(label); });
    // A widget opened and closed all day must not leave an entry behind each time.
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        m_windows.removeIf([gone](const QPointer<WebWindow>& w) { return w.isNull() || w.data() == gone; });
    });
    Q_EMIT windowCreated(window);
    return window;
}

WebWindow* WindowRegistry::find(const QString& label) const
{
    for (const QPointer<WebWindow>& w : m_windows) {
        if (w && !w->isClosed() && w->label() == label)
            return w;
    }
    return nullptr;
}

QList<WebWindow*> WindowRegistry::windows() const
{
    QList<WebWindow*> open;
    for (const QPointer<WebWindow>& w : m_windows) {
        if (w && !w->isClosed())
            open.append(w);
    }
    return open;
}

void WindowRegistry::closeAll()
{
    // A QPointer whose window is already destroyed yields nullptr here, and deleting nullptr does
    // nothing.
    for (const QPointer<WebWindow>& w : std::as_const(m_windows))
        delete w.data();
    m_windows.clear();
}
