#pragma once

class CommandRegistry;
class SecretStore;

/// Registers "secrets|get" (key) → string or null, "secrets|set" (key, value) → null and "secrets|delete" (key)
/// → null. Keys are short names chosen by the page (letters, digits, '-', '_', '.', ':'); values never appear in
/// diagnostics. Without a credential store every call fails with a text starting "no credential store available".
void registerSecretCommands(CommandRegistry& registry, SecretStore& store);
