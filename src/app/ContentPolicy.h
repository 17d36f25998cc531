#pragma once

#include <QByteArray>
#include <QStringList>

/// The Content-Security-Policy of the app's documents: scripts only from the app itself (no remote script, no
/// eval, no inline script or handler), connections only to the app and the service, no frames, plugins, forms or
/// base-URL changes. Styles may be inline (the toolkit writes its theme variables into a style element).
namespace ContentPolicy {

/// The policy text for a page that talks to `serviceOrigins` ("scheme://host[:port]").
QByteArray forServiceOrigins(const QStringList& serviceOrigins);

/// `html` with the policy as a meta element at the start of its head, before anything it governs. (Qt 6.4's
/// scheme handlers cannot set response headers, so the document carries its policy itself.)
QByteArray applyTo(const QByteArray& html, const QByteArray& policy);

} // namespace ContentPolicy
