#include "app/entry/entry.h"

#ifdef _WIN32
#include "win/qt/dpapi_secure_store.h"
#include "win/qt/windows_host.h"
#endif

int main(int argc, char **argv)
{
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
