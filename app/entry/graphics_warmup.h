#pragma once

// Loads the OpenGL stack the window will draw with (the platform's GL integration and the driver,
// with a software rasteriser its shader compiler too) by making a context once, so the window's
// first frame does not wait for it. Nothing when the scene graph draws without OpenGL (the
// software renderer, another graphics API) or the platform has no display.
void kdsWarmUpGraphics();
