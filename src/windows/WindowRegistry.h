#pragma once

#include "windows/PageEnvironment.h"
#include "windows/WindowOptions.h"

#include <QList>
#include <QObject>
#include <QPointer>

class WebWindow;

/// The windows of the process by label. Labels are unique: creating a second window with a label in use fails with
/// the framework's duplicate-label error. A window that closes (and is destroyed) leaves the registry.
class WindowRegistry : public QObject
{
    Q_OBJECT

public:
    explicit WindowRegistry(const PageEnvironment& environment = {}, QObject* parent = nullptr);
    ~WindowRegistry() override;

    /// What new windows' pages are built from; set once the application context exists.
    void setEnvironment(const PageEnvironment& environment) { m_environment = environment; }

    /// Creates and registers a window; nullptr with `error` set when it cannot be created. Not shown yet.
    WebWindow* create(const WindowOptions& options, QString* error);
    /// The open window with `label`, or nullptr.
    WebWindow* find(const QString& label) const;
    QList<WebWindow*> windows() const;
    /// Destroys every window now (at quit, before the profile goes).
    void closeAll();
    /// How many windows the registry holds on to, destroyed ones included until they are let go.
    int trackedWindows() const { return int(m_windows.size()); }

    static QString duplicateLabelError(const QString& label);

Q_SIGNALS:
    void windowCreated(WebWindow* window);
    /// The window labelled `label` accepted a close and is going (the main window hides instead and never does).
    void windowClosed(const QString& label);

private:
    PageEnvironment m_environment;
    QList<QPointer<WebWindow>> m_windows;
};
