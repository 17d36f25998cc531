#pragma once

#include <QString>

/// The standard reason phrase of an HTTP status code (the IANA status code registry), or an empty string for a
/// code the registry does not name. Servers' own phrases vary; texts shown for a status use this one.
QString httpReasonPhrase(int statusCode);

/// "<code> <reason phrase>", with "<unknown status code>" for a code the registry does not name.
QString httpStatusText(int statusCode);
