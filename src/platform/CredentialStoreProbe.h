#pragma once

#include <QString>

#include <optional>

/// Whether the OS's credential store can be asked at all, one implementation per OS (linux/, win/).
namespace CredentialStoreProbe {

/// Why there is no credential store to ask, or nullopt when there may be one, read from the environment alone:
/// cheap and never waiting, so the window thread may call it. On Linux, a session without a session bus address
/// (a bare X session) has no store: the D-Bus library would otherwise start a bus of its own for the display, and
/// a keyring started on that bus waits for a password prompt that nobody answers.
std::optional<QString> missingSessionBus();

/// Why there is no credential store to ask, or nullopt when there is one. Where none can exist (no session bus, no
/// Secret Service on it), the keychain library would wait for an answer that never comes; only then may the page
/// keep its tokens in its owner-only file, so the text starts "no credential store available". Asks the session
/// bus and may wait for it (a hung bus daemon holds the connection for its whole timeout): never call it on the
/// window thread.
std::optional<QString> missingCredentialStore();

} // namespace CredentialStoreProbe
