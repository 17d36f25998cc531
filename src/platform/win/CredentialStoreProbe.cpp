#include "platform/CredentialStoreProbe.h"

std::optional<QString> CredentialStoreProbe::missingSessionBus()
{
    // Windows has no session bus; the Credential Manager needs none.
    return std::nullopt;
}

std::optional<QString> CredentialStoreProbe::missingCredentialStore()
{
    // The Credential Manager is part of every Windows session.
    return std::nullopt;
}
