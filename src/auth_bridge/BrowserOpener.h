#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

/// Opens a URL in the user's default browser. Answers the error text when the browser cannot be started,
/// nullopt otherwise. The program passes its opener facility; tests pass a function that records the URL.
using BrowserOpener = std::function<std::optional<QString>(const QUrl& url)>;
