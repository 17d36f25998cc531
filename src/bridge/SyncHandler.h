#pragma once

#include "bridge/CommandReply.h"

/// Wraps a handler that answers before it returns (the usual case for facilities on the main thread).
inline CommandHandler syncHandler(std::function<CommandReply(const CommandCall&)> handler)
{
    return
        [handler = std::move(handler)](const CommandCall& call, const Responder& respond) { respond(handler(call)); };
}
