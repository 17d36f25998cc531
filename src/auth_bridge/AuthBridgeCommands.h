#pragma once

#include "auth_bridge/BrowserOpener.h"
#include "auth_bridge/SignInListener.h"

class CommandRegistry;
class EventSink;

/// Registers "start_desktop_auth" (`bridgeUrl` string → null) and "start_oauth_server" (→ port number).
/// The handlers own the bridge; it lives as long as the registry.
void registerAuthBridgeCommands(CommandRegistry& registry, EventSink& events, BrowserOpener opener,
                                SignInListener::Limits limits = {});
