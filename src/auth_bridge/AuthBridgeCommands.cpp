#include "auth_bridge/AuthBridgeCommands.h"

#include "auth_bridge/AuthBridge.h"
#include "bridge/ArgReader.h"
#include "bridge/CommandRegistry.h"

#include <memory>

void registerAuthBridgeCommands(CommandRegistry& registry, EventSink& events, BrowserOpener opener,
                                SignInListener::Limits limits)
{
    const auto bridge = std::make_shared<AuthBridge>(events, std::move(opener), limits);

    registry.add(QStringLiteral("start_desktop_auth"), [bridge](const CommandCall& call, Responder respond) {
        ArgReader args(call);
        QString bridgeUrl;
        if (!args.requireString(QStringLiteral("bridgeUrl"), bridgeUrl))
            return respond(args.failure());
        const AuthBridge::Started started = bridge->startDesktopAuth(bridgeUrl, call.windowLabel);
        respond(started.ok() ? CommandReply::success() : CommandReply::failure(started.error));
    });

    registry.add(QStringLiteral("start_oauth_server"), [bridge](const CommandCall& call, Responder respond) {
        const AuthBridge::Started started = bridge->startOAuthServer(call.windowLabel);
        respond(started.ok() ? CommandReply::success(int(started.port)) : CommandReply::failure(started.error));
    });
}
