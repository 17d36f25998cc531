#pragma once

#include "windows/WindowOptions.h"

#include <QWebEngineView>

class BridgeObject;
struct PageEnvironment;

/// A top-level window that shows the embedded web UI, with its label and its own page, web channel and bridge
/// object. Window operations of the bridge act on it; it lives on the main thread.
class WebWindow : public QWebEngineView
{
    Q_OBJECT

public:
    WebWindow(const WindowOptions& options, const PageEnvironment& environment);

    QString label() const { return m_label; }
    BridgeObject* bridge() const { return m_bridge; }
    /// Closed windows are on their way out (deleted later) and no longer count as existing.
    bool isClosed() const { return m_closed; }

    void setAlwaysOnTop(bool onTop);
    bool isAlwaysOnTop() const;
    void setResizable(bool resizable);
    bool isResizable() const { return m_resizable; }
    bool isDecorated() const;
    /// Brings the window forward and gives it the keyboard focus.
    void focusWindow();
    /// Un-minimise, show, re-apply its current size, focus; used for the main window.
    void reveal();

    /// Adds a script that runs in the page's main world at document creation, on this and every later load.
    void addDocumentScript(const QString& name, const QString& source);

Q_SIGNALS:
    /// The window accepted a close and will be destroyed.
    void closed();
    /// A window flag change replaced the native window; state kept there (capture protection) must be set again.
    void nativeWindowRecreated();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setWindowFlagKeepingVisibility(Qt::WindowType flag, bool on);

    QString m_label;
    BridgeObject* m_bridge = nullptr;
    bool m_resizable = true;
    bool m_closed = false;
    QSize m_minimumBeforeFixed;
    QSize m_maximumBeforeFixed;
};
