#pragma once

#include "bridge/Capabilities.h"
#include "config/AppConfig.h"

#include <functional>
#include <optional>

/// What the application is built from: the build settings, the capability table and the embedded web UI.
struct AppContext
{
    AppConfig config;
    CapabilityTable capabilities;
    QString uiRoot; ///< resource directory of the embedded web UI

    static constexpr const char* embeddedUiRoot = ":/ui";
    static constexpr qsizetype builderStackSize = 8 * 1024 * 1024;

    /// Builds the context on the calling thread. When `requireUi` is set, an embedded web UI without its entry
    /// document is an error.
    static std::optional<QString> build(AppContext& out, bool requireUi);

    /// Builds the context on a separate thread with an 8 MiB stack and waits for it. `threadError` is set (and
    /// nullopt answered) when that thread cannot be started; `error` when the context cannot be built.
    static std::optional<AppContext> buildOnLargeStack(bool requireUi, QString* threadError, QString* error);

    /// The same with another way of filling the context (tests watch where and on what stack it runs).
    using Builder = std::function<std::optional<QString>(AppContext& out)>;
    static std::optional<AppContext> buildOnLargeStack(const Builder& builder, QString* threadError, QString* error);
};
