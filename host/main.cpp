#include "app/entry/entry.h"
#include "app/voice/system_speaker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include "win/qt/dpapi_secure_store.h"
#include "win/qt/windows_host.h"
#include "win/host_startup.h"

#include <string>
#include <vector>

#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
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

// The program's end, once every object of the application is gone. When the speech engine leaves
// threads behind (one stuck inside the engine; on Windows COM's and the audio stack's), the process
// ends here at once: the exit clean-up (static destructors; on Windows every library's detach,
// under the loader lock) would run around those threads and could wait for ever on a lock one of
// them held.
int leave(int code)
{
    if (!SystemSpeaker::endAtOnce())
        return code;
    std::fflush(nullptr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
#endif
    std::_Exit(code);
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
    // The commands that need no window (help, version, a support bundle, a refusal) run before the
    // host's start-up: on the console that started the program, even while another copy runs.
    {
        std::vector<std::string> arguments = kds::win::processArguments();
        arguments.insert(arguments.begin(), kds::win::modulePathUtf8());
        std::vector<char *> args;
        for (std::string &argument : arguments)
            args.push_back(argument.data());
        args.push_back(nullptr);
        const int count = static_cast<int>(arguments.size());
        if (kdsIsConsoleCommand(count, args.data())) {
            kds::win::attachConsole();
            KdsPlatform platform;
            platform.secureStore = [] { return std::unique_ptr<SecureStore>(std::make_unique<DpapiSecureStore>()); };
            return leave(kdsConsoleCommand(count, args.data(), platform));
        }
    }
    return leave(runWindowsHost([](int hostArgc, char **hostArgv) {
        KdsPlatform platform;
        platform.secureStore = [] { return std::unique_ptr<SecureStore>(std::make_unique<DpapiSecureStore>()); };
        return kdsMain(hostArgc, hostArgv, platform);
    }, kdsRestartExitCode));
#else
    const int code = kdsMain(argc, argv);
    // Started again at once with the same command line when the entry asks for it.
    if (code == kdsRestartExitCode)
        execv("/proc/self/exe", argv);
    return leave(code);
#endif
}
