// vemba_kds_host.exe: the host program without a UI engine. It runs the host's whole start-up
// (console, COM, instance mutex, keep-awake, the window with its resources) around an empty
// window, so the Windows layer can be run and checked as a program on machines that have no Qt
// for Windows. The product's vemba_kds.exe is the Qt build of host/main.cpp.
#include "win/host_startup.h"
#include "win/host_window_text.h"
#include "win/win32_window.h"

#include <objbase.h>

namespace {

// The host window with nothing inside: shown as soon as it exists.
class ShellWindow : public kds::win::Win32Window
{
protected:
    bool onCreate() override
    {
        if (!Win32Window::onCreate())
            return false;
        show();
        return true;
    }
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace kds::win;
    attachConsole();
    const bool com = initializeComApartment();
    bool alreadyRunning = false;
    createInstanceMutex(&alreadyRunning);
    if (alreadyRunning) {
        activateRunningCopy();
        if (com)
            ::CoUninitialize();
        return 0;
    }
    processArguments();
    keepDisplayAwake();

    auto *window = new ShellWindow;
    window->setMinimumSize(hostMinimumClient.width, hostMinimumClient.height);
    if (!window->create(hostWindowTitle, {hostWindowPlacement.x, hostWindowPlacement.y},
                        {hostWindowPlacement.width, hostWindowPlacement.height})) {
        delete window;
        if (com)
            ::CoUninitialize();
        return 1;
    }
    window->setQuitOnClose(true);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    if (com)
        ::CoUninitialize();
    delete window;
    return 0;
}
