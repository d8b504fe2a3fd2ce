#include "win/qt/windows_host.h"

#include "kit/diag/crash_handler.h"
#include "win/crash_restart.h"
#include "win/host_startup.h"
#include "win/qt/win_host_glue.h"

#include <QtGlobal>

#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

int runWindowsHost(int (*entry)(int argc, char **argv), int restartCode)
{
    using namespace kds::win;
    // Started by the crash handler of a copy that crashed: that copy may still hold the mutex.
    const CrashRestartStart restart = takeCrashRestartMarker();
    attachConsole();
    const bool com = initializeComApartment();
    bool alreadyRunning = false;
    // kept until the process ends
    const HANDLE instance = createInstanceMutex(&alreadyRunning, restart.afterCrash ? crashRestartMutexWaitMs : 0);
    if (restart.afterCrash)
        std::fputs(alreadyRunning ? "KDS: started again after a crash, but the crashed copy did not end\n"
                                  : "KDS: started again after a crash\n",
                   stderr);
    if (alreadyRunning) {
        // One copy per session: the second brings the first forward and leaves.
        std::fputs("KDS: the program is running already\n", stderr);
        activateRunningCopy();
        if (com)
            ::CoUninitialize();
        return 0;
    }
    std::vector<std::string> arguments = processArguments();
    keepDisplayAwake();
    // A kitchen screen comes back by itself: after a crash or a hang Windows starts it again (and
    // the installer's log-on start brings it up after a reboot).
    if (!registerRestartAfterFailure())
        std::fputs("KDS: Windows would not take the restart after a failure\n", stderr);
    // Windows restarts only through its error reporting, which a crash here never reaches (no
    // memory image is kept): the crash handler starts the fresh copy itself.
    if (prepareCrashRestart(restart))
        kds::diag::setCrashAfterReport(restartAfterCrash);
    else
        std::fputs("KDS: the restart after a crash could not be prepared\n", stderr);
    // The manifest has made the process per-monitor DPI aware. Qt asks for version 2 again, which
    // Windows 10 refuses quietly as already set; a system without version 2 (Wine) refuses it as
    // an error. There Qt is told to keep the awareness the manifest gave.
    if (manifestDpiAwareness() == ManifestDpi::perMonitor && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:dpiawareness=2");
    WinHostGlue::install();

    // Qt wants the program first, as in any argv.
    arguments.insert(arguments.begin(), modulePathUtf8());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int code = entry(static_cast<int>(arguments.size()), argv.data());
    if (code == restartCode) {
        // The next copy makes the mutex afresh.
        if (instance)
            ::CloseHandle(instance);
        std::fflush(nullptr);
        if (startAgain()) {
            code = 0;
        } else {
            std::fputs("KDS: the program could not be started again\n", stderr);
            code = 1;
        }
    }

    if (com)
        ::CoUninitialize();
    return code;
}
