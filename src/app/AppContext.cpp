#include "app/AppContext.h"

#include "app/AppAssets.h"

#include <QThread>

std::optional<QString> AppContext::build(AppContext& out, bool requireUi)
{
    out.config = AppConfig::fromBuild();
    out.capabilities = CapabilityTable::defaultTable();
    out.uiRoot = QString::fromLatin1(embeddedUiRoot);
    if (requireUi && !AppAssets(out.uiRoot).hasEntryDocument())
        return QStringLiteral("the embedded web UI has no index.html");
    return std::nullopt;
}

std::optional<AppContext> AppContext::buildOnLargeStack(bool requireUi, QString* threadError, QString* error)
{
    return buildOnLargeStack([requireUi](AppContext& out) { return build(out, requireUi); }, threadError, error);
}

std::optional<AppContext> AppContext::buildOnLargeStack(const Builder& builder, QString* threadError, QString* error)
{
    AppContext context;
    std::optional<QString> buildError;
    bool ran = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        ran = true;
        buildError = builder(context);
    }));
    thread->setObjectName(QStringLiteral("app-context"));
    thread->setStackSize(uint(builderStackSize));
    thread->start();
    thread->wait();
    // QThread::start() reports a failed pthread_create only as a warning; a body that never ran tells us.
    if (!ran) {
        if (threadError)
            *threadError = QStringLiteral("the thread could not be started");
        return std::nullopt;
    }
    if (buildError) {
        if (error)
            *error = *buildError;
        return std::nullopt;
    }
    return context;
}
