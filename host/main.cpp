#include "state/entry.h"

#ifdef _WIN32
#include "win/qt/windows_host.h"
#endif

int main(int argc, char **argv)
{
#ifdef _WIN32
    // The host's start-up (console, COM, instance mutex, keep-awake, window glue) around the
    // entry; the arguments come from the wide command line, in UTF-8.
    (void)argc;
    (void)argv;
    return runWindowsHost(&kdsMain);
#else
    return kdsMain(argc, argv);
#endif
}
