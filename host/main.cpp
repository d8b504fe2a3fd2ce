#include "app/entry/entry.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include "win/qt/dpapi_secure_store.h"
#include "win/qt/windows_host.h"

#include <windows.h>
#else
#include <sys/resource.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#endif

namespace {

// A crash leaves no memory image behind: the process holds the device token and, while binding,
// an administrator's password. KDS_ALLOW_CORE_DUMPS=1 keeps them for debugging.
void keepNoCoreDumps()
{
    const char *allow = std::getenv("KDS_ALLOW_CORE_DUMPS");
    if (allow && std::strcmp(allow, "1") == 0)
        return;
#ifdef _WIN32
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#else
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
#if defined(__linux__)
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
#endif
}

} // namespace

int main(int argc, char **argv)
{
    keepNoCoreDumps();
#ifdef _WIN32
    // The host's start-up (console, COM, instance mutex, keep-awake, window glue) around the
    // entry; the arguments come from the wide command line, in UTF-8. The protected store is the
    // host's DPAPI file store.
    (void)argc;
    (void)argv;
    return runWindowsHost([](int hostArgc, char **hostArgv) {
        KdsPlatform platform;
        platform.secureStore = [] { return std::unique_ptr<SecureStore>(std::make_unique<DpapiSecureStore>()); };
        return kdsMain(hostArgc, hostArgv, platform);
    });
#else
    return kdsMain(argc, argv);
#endif
}
