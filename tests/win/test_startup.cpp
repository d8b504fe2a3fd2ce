// The process-level start-up steps: COM apartment, instance mutex, keep-awake and console.
#include "check.h"

#include "win/command_line.h"
#include "win/host_startup.h"

#include <objbase.h>

using namespace kds::win;

namespace {

const char *name(ConsoleResult result)
{
    switch (result) {
    case ConsoleResult::parent:
        return "parent";
    case ConsoleResult::allocated:
        return "allocated";
    case ConsoleResult::none:
        return "none";
    }
    return "?";
}

// Runs this program again with `mode` as its argument, detached from any console. With
// `capture`, its standard output and error go into a pipe and what it wrote is given back;
// without, it starts with no standard handles at all. Gives the output and the exit code.
std::pair<std::string, DWORD> runDetached(const wchar_t *mode, bool capture = true)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (capture) {
        if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return {"no pipe", 99};
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    }

    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (capture) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    }
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, capture,
                                          DETACHED_PROCESS, nullptr, nullptr, &startup, &process);
    if (writeEnd)
        ::CloseHandle(writeEnd);
    if (!started) {
        if (readEnd)
            ::CloseHandle(readEnd);
        return {"not started", 99};
    }
    std::string output;
    if (readEnd) {
        char buffer[256];
        DWORD got = 0;
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            output.append(buffer, got);
        ::CloseHandle(readEnd);
    }
    ::WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 99;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    // Text-mode output ends its lines with CR LF.
    std::string text;
    for (const char c : output)
        if (c != '\r')
            text += c;
    return {text, code};
}

// The text shown in this process's console.
std::string consoleText()
{
    const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return {};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring text;
    if (::GetConsoleScreenBufferInfo(screen, &info)) {
        text.resize(static_cast<std::size_t>(info.dwSize.X) * (info.dwCursorPosition.Y + 1));
        DWORD got = 0;
        ::ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()), {0, 0}, &got);
        text.resize(got);
    }
    ::CloseHandle(screen);
    return check::utf8(text);
}

// Child modes. The probe reports what attachConsole found, printed and as its exit code
// (10 + the result); its resync callback must run exactly when it opened a console.
bool g_resynced = false;

int consoleProbe()
{
    const ConsoleResult result = attachConsole([] { g_resynced = true; });
    std::printf("probe:%s\n", name(result));
    std::fflush(stdout);
    if (g_resynced != (result == ConsoleResult::allocated))
        return 1;
    return 10 + static_cast<int>(result);
}

// A parent without a console that runs the probe under itself as a debugger.
int debuggedProbe()
{
    ::FreeConsole();
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --console-probe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                          DEBUG_ONLY_THIS_PROCESS | DETACHED_PROCESS, nullptr, nullptr, &startup, &process))
        return 2;
    DWORD code = 3;
    for (;;) {
        DEBUG_EVENT event{};
        if (!::WaitForDebugEvent(&event, 30000))
            break;
        DWORD status = DBG_CONTINUE;
        if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT
            && event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
            status = DBG_EXCEPTION_NOT_HANDLED;
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
            ::CloseHandle(event.u.CreateProcessInfo.hFile);
        if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
            ::CloseHandle(event.u.LoadDll.hFile);
        const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
        if (exited)
            code = event.u.ExitProcess.dwExitCode;
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (exited)
            break;
    }
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return static_cast<int>(code);
}

// A parent with a console of its own: its child's output, redirected or not, and what reached
// this console.
int consoleOwner()
{
    ::FreeConsole();
    if (!::AllocConsole())
        return 3;
    const auto [redirected, code] = runDetached(L"--console-probe");
    const auto [none, plainCode] = runDetached(L"--console-probe", false);
    const bool shown = consoleText().find("probe:parent") != std::string::npos;
    std::printf("redirected %s, on the console: %s\n", redirected.c_str(), shown ? "yes" : "no");
    std::fflush(stdout);
    const DWORD attached = 10 + static_cast<int>(ConsoleResult::parent);
    return code == attached && plainCode == attached ? 0 : 4;
}

// A parent without a console.
int orphanProbe()
{
    ::FreeConsole();
    const auto [output, code] = runDetached(L"--console-probe");
    std::fputs(output.c_str(), stdout);
    std::fflush(stdout);
    return static_cast<int>(code);
}

} // namespace

TEST(comIsASingleThreadedApartment)
{
    REQUIRE(initializeComApartment());
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    CHECK(SUCCEEDED(::CoGetApartmentType(&type, &qualifier)));
    CHECK(type == APTTYPE_MAINSTA || type == APTTYPE_STA);
    // A second initialisation on the thread asks for the same model and is accepted.
    CHECK(initializeComApartment());
    ::CoUninitialize();
    ::CoUninitialize();
}

TEST(createsTheNamedMutex)
{
    const HANDLE mutex = createInstanceMutex();
    REQUIRE(mutex != nullptr);
    // Not owned: another thread can take it at once.
    const HANDLE taker = ::CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            const HANDLE same = ::OpenMutexW(SYNCHRONIZE, FALSE, instanceMutexName);
            const DWORD wait = same ? ::WaitForSingleObject(same, 0) : WAIT_FAILED;
            if (wait == WAIT_OBJECT_0)
                ::ReleaseMutex(same);
            if (same)
                ::CloseHandle(same);
            return wait;
        },
        nullptr, 0, nullptr);
    REQUIRE(taker != nullptr);
    ::WaitForSingleObject(taker, 10000);
    DWORD result = 1;
    ::GetExitCodeThread(taker, &result);
    ::CloseHandle(taker);
    CHECK_EQ(result, DWORD(WAIT_OBJECT_0));
    // A second copy of the program gets the same mutex and learns that the first runs.
    bool alreadyRunning = false;
    const HANDLE second = createInstanceMutex(&alreadyRunning);
    CHECK(second != nullptr);
    CHECK(alreadyRunning);
}

TEST(keepsTheDisplayAwake)
{
    CHECK_EQ(keepAwakeState, EXECUTION_STATE(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED));
    CHECK(keepDisplayAwake());
}

TEST(asksForARestartAfterACrashOrHang)
{
    // Wine keeps no restart list and restarts nothing: the registration itself is what it checks.
    CHECK(registerRestartAfterFailure());
    std::wstring commandLine = L"unread";
    if (restartRegistered(&commandLine))
        CHECK(commandLine.empty());
}

TEST(passesTheProcessArguments)
{
    // ctest starts this program with its case names as arguments when asked; here with none, or
    // with this case's name.
    const auto arguments = processArguments();
    const auto expected = applicationArguments(::GetCommandLineW());
    CHECK_EQ(arguments, expected);
    CHECK(!modulePathUtf8().empty());
    CHECK(modulePathUtf8().find("test_startup") != std::string::npos);
}

TEST(attachesToTheParentsConsole)
{
    // A program started from a console prints there; redirected output stays redirected.
    const auto [owner, ownerCode] = runDetached(L"--console-owner");
    CHECK_EQ(ownerCode, DWORD(0));
    CHECK_EQ(owner, std::string("redirected probe:parent\n, on the console: yes\n"));
    // Without a console to attach to and no debugger, no console is opened.
    const auto [orphan, orphanCode] = runDetached(L"--console-orphan");
    CHECK_EQ(orphanCode, DWORD(10 + int(ConsoleResult::none)));
    CHECK_EQ(orphan, std::string("probe:none\n"));
    // The same under a debugger: a console of its own is opened, and the engine told.
    const auto [debugged, debuggedCode] = runDetached(L"--console-debugged");
    CHECK_EQ(debuggedCode, DWORD(10 + int(ConsoleResult::allocated)));
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::string(argv[1]) == "--console-probe")
        return consoleProbe();
    if (argc == 2 && std::string(argv[1]) == "--console-owner")
        return consoleOwner();
    if (argc == 2 && std::string(argv[1]) == "--console-debugged")
        return debuggedProbe();
    if (argc == 2 && std::string(argv[1]) == "--console-orphan")
        return orphanProbe();
    return check::runAll(argc, argv);
}
