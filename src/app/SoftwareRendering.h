#pragma once

#include <QString>

/// Picks the cheaper drawing path for the web windows when the only OpenGL on offer is a software rasteriser
/// (llvmpipe and friends: virtual machines, remote desktops, machines without a GPU driver).
namespace SoftwareRendering {

/// Whether an OpenGL renderer name is a software rasteriser.
bool isSoftwareRenderer(const QString& renderer);

/// The OpenGL renderer's name, from a throwaway context; empty when OpenGL is not available at all.
QString openGlRenderer();

/// Call after the application object exists and before the first web view. When OpenGL is only a software
/// rasteriser, draws the windows with Qt Quick's software renderer and lets the engine composite in software
/// (--disable-gpu), instead of running both through an emulated GPU. HALVERN_RENDERING=opengl keeps OpenGL
/// (to compare the two). Returns what it chose, for the start-up log.
QString applyIfSoftwareOpenGl();

} // namespace SoftwareRendering
