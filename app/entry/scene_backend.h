#pragma once

#include <QString>

#include <functional>
#include <optional>

class QQuickWindow;

// How the screens are drawn. Without a graphics processor the hardware path draws the whole window
// in a software rasteriser at every frame (llvmpipe under Mesa, WARP under Direct3D 11), while Qt's
// software renderer repaints only what changed; with one the hardware path is the cheap one.
enum class SceneBackend {
    platform, // the hardware path, Qt's own choice of graphics interface (OpenGL; Direct3D 11 on Windows)
    software, // Qt's software renderer
};

// What a cheap look at the machine says about drawing in hardware (no graphics context is made).
enum class HardwareDrawing {
    available,   // a graphics adapter that is not a software one
    unavailable, // none: the hardware path would draw in software
    unknown,     // nothing certain either way
};

// The stored setting: "auto" (or absent), "software" or "hardware".
inline constexpr const char *sceneBackendKey = "kds.renderer";

struct SceneBackendInputs
{
    std::optional<QString> setting;        // the stored "kds.renderer"
    std::optional<QString> quickBackend;   // QT_QUICK_BACKEND, when set
    std::optional<QString> graphicsApi;    // QSG_RHI_BACKEND, when set
    HardwareDrawing hardware = HardwareDrawing::unknown;
};

struct SceneBackendChoice
{
    SceneBackend backend = SceneBackend::platform;
    // False when the environment already says how to draw and Qt is left to follow it.
    bool apply = true;
    // For the diagnostics line.
    QString reason;

    bool operator==(const SceneBackendChoice &) const = default;
};

// The choice: a back end named in the environment is left to Qt; then the stored setting; on
// "auto", the software renderer only when there is certainly no hardware drawing, else the
// hardware path. An unknown setting counts as "auto".
SceneBackendChoice chooseSceneBackend(const SceneBackendInputs &inputs);

// Linux and other Unix: Mesa told to draw in software (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER of a
// software rasteriser), or no graphics device node at all (/dev/dri, /dev/nvidia*), is unavailable;
// a device node is available. Windows: the DXGI adapters, listed without making a device: only the
// Basic Render Driver (WARP) is unavailable. Anything else is unknown.
HardwareDrawing probeHardwareDrawing();

// Reads the environment, looks at the machine (only when the choice needs it), chooses, sets the
// scene graph's graphics interface and writes one "KDS: " diagnostics line. Call once, after the
// application object and before the first window.
SceneBackendChoice applySceneBackend(const std::optional<QString> &setting);

// Whether a diagnostics message of the graphics stack says the hardware path cannot draw: a
// pipeline or a shader that does not build, a graphics interface that does not start.
bool isHardwareDrawingFailure(const QString &message);

// Watches the hardware path for the first sign that it cannot draw (the scene graph's error on the
// window, or a failure message from the graphics stack on any thread) and then calls `failed` once,
// on the thread of `window`, with what was seen. The first failure message is written; its repeats
// (one a frame) are not. Install once, before the window's first frame.
void watchHardwareDrawing(QQuickWindow &window, std::function<void(const QString &reason)> failed);

// True from the moment a failure was seen (on any thread): frames drawn since show nothing sure.
bool hardwareDrawingFailed();
