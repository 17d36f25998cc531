#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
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

    /// The OS as the page names it: "linux" or "windows".
    virtual QString osName() const = 0;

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

    /// Opens `url` (already checked to be http or https) in the user's browser.
    virtual std::optional<QString> openUrl(const QUrl& url) = 0;
    /// Shows the existing file or folder `path` in the file manager (its folder opened where it cannot be selected).
    virtual std::optional<QString> revealItemInDir(const QString& path) = 0;
    /// Whether a compositing manager draws the desktop of `window`'s screen, so that a translucent window shows what is
    /// behind it. Without one, translucent pixels come out black and a page should not rely on them. Windows has
    /// composited every desktop since Windows 8.
    virtual bool compositing(const QWidget* window) const
    {
        Q_UNUSED(window)
        return true;
    }

    /// A plain desktop notification with a title and one line of text.
    virtual std::optional<QString> showNotification(const QString& title, const QString& body) = 0;

    /// A desktop notification with one button, whose click and dismissal come back through the callbacks (on the
    /// main thread). `activated` gets the activation argument: none for a click on the body, "open" for the button.
    struct Toast
    {
        QString title;
        QString body;
        QString buttonLabel;
        std::function<void(const std::optional<QString>& argument)> activated;
        std::function<void(const std::optional<QString>& reason)> dismissed;
    };
    /// Shows `toast`. When it cannot be shown, `failed` is called with the reason, at once or later (the system
    /// may answer asynchronously), on the main thread; it is not called otherwise.
    virtual void showToast(const Toast& toast, std::function<void(const QString& error)> failed) = 0;
};
