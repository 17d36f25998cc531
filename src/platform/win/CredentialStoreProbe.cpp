#include "platform/CredentialStoreProbe.h"

std::optional<QString> CredentialStoreProbe::missingCredentialStore()
{
    // The Credential Manager is part of every Windows session.
    return std::nullopt;
}
