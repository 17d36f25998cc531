#include "app/AppSchemeHandler.h"
#include "app/HostApplication.h"
#include "app/LaunchArguments.h"
#include "app/ScreenReaderSupport.h"
#include "app/SoftwareRendering.h"
#include "config/BuildConfig.h"

#include <QApplication>
#include <QDebug>

#include <cstdio>
#include <optional>

// The version this program reports; a build may give one executable another (the update test payload).
#ifndef HALVERN_APP_VERSION
#define HALVERN_APP_VERSION BuildConfig::version
#endif

int main(int argc, char* argv[])
{
    // "--version" and "--help" answer before anything starts: no display, no hand-over to a running instance.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const auto answer = LaunchArguments::immediateAnswer(arguments, QString::fromLatin1(HALVERN_APP_VERSION))) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return 0;
    }
#ifndef HALVERN_NO_EMBEDDED_UI
    Q_INIT_RESOURCE(ui);
#endif
    // The engine must know the app:// scheme before the application object exists.
    AppSchemeHandler::registerScheme();
    // Before the engine starts: without it a screen reader hears each window's page as an empty document.
    ScreenReaderSupport::allowWebContentTree();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int status = 0;
    std::optional<Relaunch> relaunch;
    {
        QApplication application(argc, argv);
        QApplication::setApplicationVersion(QString::fromLatin1(HALVERN_APP_VERSION));
        QApplication::setDesktopFileName(QStringLiteral("com.halvern.app"));
        // Before the first web view: without a GPU, draw in software rather than through an emulated one.
        const QString rendering = SoftwareRendering::applyIfSoftwareOpenGl();
        if (rendering.startsWith(QLatin1String("software")))
            qInfo().noquote() << "[render]" << rendering;
#ifdef HALVERN_NO_EMBEDDED_UI
        HostApplication host(false);
#else
        HostApplication host(true);
#endif
        status = host.run();
        relaunch = host.relaunchRequest();
    }
    // A restart (after an update): the application and its engine are gone, so the new process starts clean.
    if (relaunch)
        relaunch->start();
    return status;
}
