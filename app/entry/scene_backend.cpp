/*
 * Settles whether Qt Quick draws through the hardware path or its software renderer, then watches
 * the hardware path for signs that it cannot draw. applySceneBackend gathers the environment and
 * the setting, probes the machine only if those leave the matter open, and has chooseSceneBackend
 * decide from these inputs alone. The watch is separate: the window's error signal and a
 * process-wide message handler both end in reportFailure, which latches one flag and queues the
 * callback to the window's thread. That state belongs to the process, so a second watch replaces
 * the window and callback but does not clear a failure already seen.
 */
#include "app/entry/scene_backend.h"

#include <QDebug>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <atomic>

#ifdef Q_OS_WIN
#include <dxgi.h>
#endif

namespace {

// A variable that is set but empty or blank counts as absent, so it does not take the choice away
// from the stored setting.
std::optional<QString> environment(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    const QString value = qEnvironmentVariable(name).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

#ifdef Q_OS_WIN
// The Basic Render Driver, Direct3D's software adapter (WARP).
bool softwareAdapter(const DXGI_ADAPTER_DESC1 &desc)
{
    // Either test is enough: the pair of ids recognises the adapter even where its software flag
    // is not set.
    return (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 || (desc.VendorId == 0x1414 && desc.DeviceId == 0x8c);
}
#endif

// The watch of the hardware path: one per process.
std::atomic<bool> g_failed{false};
std::atomic<qint64> g_repeats{0};
// The handler that was in place before the watch; messages not held back go on to it. Being
// non-null also marks the watch as installed.
QtMessageHandler g_previous = nullptr;
// Becomes null by itself when the window is destroyed, so a later failure finds no receiver
// instead of a dangling pointer.
QPointer<QObject> g_receiver;
std::function<void(const QString &)> g_callback;

void reportFailure(const QString &reason)
{
    // The exchange lets exactly one caller through, even when the render thread and the window's
    // thread report together. Nothing resets the flag, so the callback is queued at most once per
    // process; without a receiver the failure is still recorded.
    if (g_failed.exchange(true))
        return;
    if (!g_receiver)
        return;
    // Queued to the window's thread: the message may come from the render thread.
    QMetaObject::invokeMethod(g_receiver, [reason] {
        if (g_callback)
            g_callback(reason);
    }, Qt::QueuedConnection);
}

void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Runs on whichever thread logs the message. Debug and info lines are not examined as
    // failures, whatever their text.
    if (type != QtDebugMsg && type != QtInfoMsg && isHardwareDrawingFailure(message)) {
        // Read before reportFailure sets the flag; read after it, the first failure would look
        // like a repeat and never be written.
        const bool first = !g_failed.load();
        reportFailure(message);
        if (!first) {
            // The same failure every frame says nothing new.
            ++g_repeats;
            return;
        }
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

// A sign may stand anywhere in the message and in any case, so "failed to create rhi (backend 2)"
// matches too.
bool isHardwareDrawingFailure(const QString &message)
{
    // The program's own lines (the one that tells of the fallback names the failure).
    if (message.startsWith(QLatin1String("KDS: ")))
        return false;
    static const char *const signs[] = {
        "Failed to build graphics pipeline",  // the scene graph's renderer: a pipeline state that did not build
        "shader compilation failed",          // Direct3D: HLSL that the system's compiler refused
        "Failed to create RHI",               // no graphics interface at all
        "Failed to initialize graphics backend",
        "Failed to create graphics pipeline",
    };
    for (const char *sign : signs) {
        if (message.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool hardwareDrawingFailed()
{
    return g_failed.load();
}

void watchHardwareDrawing(QQuickWindow &window, std::function<void(const QString &reason)> failed)
{
    // Callback and receiver are in place before either source of failures is connected, so a
    // failure reported at once finds both.
    g_callback = std::move(failed);
    g_receiver = &window;
    // Without a receiver the scene graph ends the program on this error.
    QObject::connect(&window, &QQuickWindow::sceneGraphError, &window,
                     [](QQuickWindow::SceneGraphError, const QString &message) { reportFailure(message); });
    // A second installation would return watchMessages itself as the previous handler, and it
    // would then call itself without end.
    if (!g_previous)
        g_previous = qInstallMessageHandler(watchMessages);
}

// Reads neither the environment nor the machine, so a result can be reproduced from its inputs.
// The first rule that matches wins.
SceneBackendChoice chooseSceneBackend(const SceneBackendInputs &inputs)
{
    // With apply false the back end in the result is only a filler: what draws is up to Qt and the
    // variable named in the reason.
    if (inputs.quickBackend)
        return {SceneBackend::platform, false, QStringLiteral("QT_QUICK_BACKEND=") + *inputs.quickBackend};
    if (inputs.graphicsApi)
        return {SceneBackend::platform, false, QStringLiteral("QSG_RHI_BACKEND=") + *inputs.graphicsApi};
    const QString setting = inputs.setting.value_or(QString()).trimmed().toLower();
    if (setting == u"software")
        return {SceneBackend::software, true, QStringLiteral("the setting kds.renderer")};
    if (setting == u"hardware")
        return {SceneBackend::platform, true, QStringLiteral("the setting kds.renderer")};
    // A misspelt setting changes only the reason: "vulkan" on a machine without an adapter still
    // gives the software renderer, with the unknown value quoted after "no graphics processor".
    const QString unknown = setting.isEmpty() || setting == u"auto"
        ? QString()
        : QStringLiteral(" (the setting \"%1\" is not auto, software or hardware)").arg(setting);
    switch (inputs.hardware) {
    case HardwareDrawing::unavailable:
        return {SceneBackend::software, true, QStringLiteral("no graphics processor") + unknown};
    case HardwareDrawing::available:
        return {SceneBackend::platform, true, QStringLiteral("a graphics processor") + unknown};
    case HardwareDrawing::unknown:
        break;
    }
    return {SceneBackend::platform, true, QStringLiteral("no certain sign of a graphics processor's absence") + unknown};
}

HardwareDrawing probeHardwareDrawing()
{
#ifdef Q_OS_WIN
    IDXGIFactory1 *factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void **>(&factory))) || !factory)
        return HardwareDrawing::unknown;
    // Tells "no adapter could be described", which proves nothing, from "only software adapters",
    // which means unavailable.
    bool any = false;
    bool hardware = false;
    IDXGIAdapter1 *adapter = nullptr;
    for (UINT i = 0; factory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND; ++i) {
        DXGI_ADAPTER_DESC1 desc{};
        if (adapter && SUCCEEDED(adapter->GetDesc1(&desc))) {
            any = true;
            // One adapter that is not software settles it, wherever it stands in the list.
            hardware = hardware || !softwareAdapter(desc);
        }
        if (adapter)
            adapter->Release();
        // Each adapter listed carries a reference of its own, released above; the reset keeps a
        // later round from releasing it twice.
        adapter = nullptr;
    }
    factory->Release();
    if (!any)
        return HardwareDrawing::unknown;
    return hardware ? HardwareDrawing::available : HardwareDrawing::unavailable;
#elif defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // Mesa told to draw in software draws in software whatever the machine has.
    const QString always = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE").trimmed().toLower();
    // "0", "false" and "no" count as switched off; other non-empty values, such as "1", mean
    // software.
    if (!always.isEmpty() && always != u"0" && always != u"false" && always != u"no")
        return HardwareDrawing::unavailable;
    const QString gallium = qEnvironmentVariable("GALLIUM_DRIVER").trimmed().toLower();
    if (gallium == u"llvmpipe" || gallium == u"softpipe" || gallium == u"swr")
        return HardwareDrawing::unavailable;
    // Every graphics driver, Mesa's and NVIDIA's own, makes a device node; without one no adapter
    // can draw and OpenGL falls back to a software rasteriser.
    const QStringList dri = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("card*"), QStringLiteral("renderD*")},
                                                                       QDir::System | QDir::AllEntries);
    // The digit lets nvidia0 count but not a control node such as nvidiactl. QDir lists device
    // nodes only with the System filter, as they are neither regular files nor folders.
    const QStringList nvidia = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("nvidia[0-9]*")},
                                                                      QDir::System | QDir::AllEntries);
    if (!dri.isEmpty() || !nvidia.isEmpty())
        return HardwareDrawing::available;
    // Without a /dev folder the missing nodes prove nothing, so the answer stays open.
    if (!QDir(QStringLiteral("/dev")).exists())
        return HardwareDrawing::unknown;
    return HardwareDrawing::unavailable;
#else
    return HardwareDrawing::unknown;
#endif
}

SceneBackendChoice applySceneBackend(const std::optional<QString> &setting)
{
    SceneBackendInputs inputs;
    inputs.setting = setting;
    inputs.quickBackend = environment("QT_QUICK_BACKEND");
    inputs.graphicsApi = environment("QSG_RHI_BACKEND");
    // Trimmed and lowered exactly as in chooseSceneBackend. If the two differed, a setting could
    // skip the probe here and then be treated there as "auto" with the hardware still unknown.
    const QString wanted = setting.value_or(QString()).trimmed().toLower();
    // The machine is looked at only when the choice depends on it.
    if (!inputs.quickBackend && !inputs.graphicsApi && wanted != u"software" && wanted != u"hardware")
        inputs.hardware = probeHardwareDrawing();
    const SceneBackendChoice choice = chooseSceneBackend(inputs);
    // Only the software renderer needs a call; for the hardware path Qt's default is left alone.
    if (choice.apply && choice.backend == SceneBackend::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qDebug().noquote() << QStringLiteral("KDS: screens drawn by %1 (%2)")
                              .arg(!choice.apply ? QStringLiteral("what the environment says")
                                       : choice.backend == SceneBackend::software
                                       ? QStringLiteral("the software renderer")
                                       : QStringLiteral("the hardware path"),
                                   choice.reason);
    return choice;
}
