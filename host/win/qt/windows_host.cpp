#include "win/qt/windows_host.h"

#include "win/host_startup.h"
#include "win/qt/win_host_glue.h"

#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

int runWindowsHost(int (*entry)(int argc, char **argv))
{
    using namespace kds::win;
    attachConsole();
    const bool com = initializeComApartment();
    bool alreadyRunning = false;
    createInstanceMutex(&alreadyRunning); // kept until the process ends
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
    WinHostGlue::install();

    // Qt wants the program first, as in any argv.
    arguments.insert(arguments.begin(), modulePathUtf8());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int code = entry(static_cast<int>(arguments.size()), argv.data());

    if (com)
        ::CoUninitialize();
    return code;
}
