#include "app/SoftwareRendering.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace SoftwareRendering {

bool isSoftwareRenderer(const QString& renderer)
{
    static const char* const names[] = {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"};
    for (const char* name : names) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString openGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

QString applyIfSoftwareOpenGl()
{
    if (qEnvironmentVariable("HALVERN_RENDERING") == QLatin1String("opengl"))
        return QStringLiteral("OpenGL (asked for)");
    const QString renderer = openGlRenderer();
    if (!isSoftwareRenderer(renderer))
        return renderer.isEmpty() ? QStringLiteral("default") : renderer;
    // Measured on a machine without a GPU, a window with a live call on screen: the emulated GPU path cost the
    // rasteriser's threads far more for each frame than software drawing does (bench/idle).
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
    return QStringLiteral("software (OpenGL is %1)").arg(renderer);
}

} // namespace SoftwareRendering
