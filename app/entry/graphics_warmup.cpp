/*
 * Makes one throwaway OpenGL context current on an offscreen surface, after returning early on
 * each sign that the window will not draw with OpenGL.
 */
#include "app/entry/graphics_warmup.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(opengl)
#include <QOffscreenSurface>
#include <QOpenGLContext>
#endif

void kdsWarmUpGraphics()
{
#if QT_CONFIG(opengl)
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL || !QQuickWindow::sceneGraphBackend().isEmpty())
        return;
    // The scene graph also takes its adaptation and graphics API from the environment, which the
    // two calls above do not show.
    const QString rhi = qEnvironmentVariable("QSG_RHI_BACKEND");
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE")
        || (!rhi.isEmpty() && rhi != QLatin1String("opengl") && rhi != QLatin1String("gl")))
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    // Declared before the context, so it is destroyed after it.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create())
        return;
    // A failure here is not reported, since nothing made here is kept: the context and the surface
    // both end with this function.
    if (context.makeCurrent(&surface))
        context.doneCurrent();
#endif
}
