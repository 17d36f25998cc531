#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

/// The operating-system facilities the host needs, behind one interface; one implementation per OS (linux/, win/)
/// and one factory, create(), that picks it. Errors come back as text.
class PlatformIntegration
{
public:
    virtual ~PlatformIntegration() = default;

    /// The implementation for the OS this program was built for.
    static std::unique_ptr<PlatformIntegration> create();

    /// Registers the program to start at user login with `arguments`. Called at every start, so a login item the
    /// user removed is registered again.
    virtual std::optional<QString> registerLoginItem(const QString& programPath, const QStringList& arguments) = 0;

    /// Whether the OS can keep a window out of screen captures and screen sharing.
    virtual bool captureProtectionSupported() const = 0;
    /// Asks the OS to keep `window` out of (or back into) screen captures. The requested state belongs to the
    /// window and is gone with it.
    virtual std::optional<QString> setCaptureProtected(QWidget* window, bool protect) = 0;
    /// The state last requested for `window` (false when never set); it survives a change of the native window.
    virtual bool isCaptureProtected(const QWidget* window) const = 0;

    /// A plain desktop notification with a title and one line of text.
    virtual std::optional<QString> showNotification(const QString& title, const QString& body) = 0;
};
