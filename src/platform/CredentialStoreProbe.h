#pragma once

#include <QString>

#include <optional>

/// Whether the OS's credential store can be asked at all, one implementation per OS (linux/, win/).
namespace CredentialStoreProbe {

/// Why there is no credential store to ask, or nullopt when there is one. Where none can exist (no session bus, no
/// Secret Service on it), the keychain library would wait for an answer that never comes; only then may the page
/// keep its tokens in its owner-only file, so the text starts "no credential store available".
std::optional<QString> missingCredentialStore();

} // namespace CredentialStoreProbe
