#include "app/AppSchemeHandler.h"
#include "app/HostApplication.h"
#include "config/BuildConfig.h"

#include <QApplication>

int main(int argc, char* argv[])
{
#ifndef HALVERN_NO_EMBEDDED_UI
    Q_INIT_RESOURCE(ui);
#endif
    // The engine must know the app:// scheme before the application object exists.
    AppSchemeHandler::registerScheme();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    QApplication::setDesktopFileName(QStringLiteral("com.halvern.app"));

#ifdef HALVERN_NO_EMBEDDED_UI
    HostApplication host(false);
#else
    HostApplication host(true);
#endif
    return host.run();
}
