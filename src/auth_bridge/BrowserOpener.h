#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

/// Opens a URL in the user's default browser. Answers the error text when the browser cannot be started,
/// nullopt otherwise. Tests pass a function that records the URL instead.
using BrowserOpener = std::function<std::optional<QString>(const QUrl& url)>;

/// The real opener: QDesktopServices::openUrl (needs a QGuiApplication).
BrowserOpener systemBrowserOpener();
