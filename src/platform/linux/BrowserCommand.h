#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The commands the `BROWSER` environment variable names for opening one URL, following the convention Linux
/// programs share: entries separated by ':', each a program with its arguments (split at blanks without a shell,
/// double quotes keeping blanks inside a word), "%s" replaced by the URL (the URL appended as the last argument
/// when no "%s" appears) and "%%" by a lone '%'. The entries come in the order to try them; an empty value or
/// empty entries give none.
namespace BrowserCommand {

QList<QStringList> commandsFor(const QString& browserVariable, const QString& url);

} // namespace BrowserCommand
