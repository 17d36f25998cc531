#pragma once

#include <QString>
#include <QUrl>

#include <optional>

/// Hands URLs and files to the desktop: the page's opener facility and the sign-in bridge use it. Only http and
/// https URLs are opened; anything else is refused before it reaches the desktop.
class Opener
{
public:
    virtual ~Opener() = default;

    /// Opens `url` in the user's default browser. Answers the error text when refused or when it failed.
    virtual std::optional<QString> openUrl(const QUrl& url) = 0;
    /// Shows the file or folder `path` in the file manager.
    virtual std::optional<QString> revealItemInDir(const QString& path) = 0;

    /// The refusal for a URL that is not http or https (nullopt when it may be opened).
    static std::optional<QString> checkOpenable(const QUrl& url);
};
