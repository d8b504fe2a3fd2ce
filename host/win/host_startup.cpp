/*
 * Start-up steps that the host's entry code calls one after another, with results passed back as
 * return values and out-parameters instead of shared state. Console attachment comes first so that
 * later messages have somewhere to go. The instance mutex then decides whether this copy carries
 * on or hands over to the running one, whose window is found by comparing executable file names.
 * The remaining functions set process-wide or thread-wide Windows state, rebuild the program's
 * path and arguments as UTF-8, or launch a fresh copy.
 */
#include "win/host_startup.h"

#include "win/command_line.h"

#include <objbase.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>

namespace kds::win {

namespace {

// Points a standard stream at the console. freopen is the usual way; Wine's msvcrt (and so a
// MinGW build run under it) refuses to reopen a stream that never had a descriptor, so there the
// stream's descriptor is given the console's handle directly.
void reopenOnConsole(FILE *stream, int descriptor, DWORD stdHandle)
{
    FILE *ignored = nullptr;
    if (freopen_s(&ignored, "CONOUT$", "w", stream) != 0 || _fileno(stream) < 0) {
        const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE)
            return;
        // On success the descriptor owns the console handle, and closing it closes the handle too;
        // on failure ownership stays here, hence the explicit CloseHandle.
        const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
        if (opened < 0) {
            ::CloseHandle(console);
            return;
        }
        _dup2(opened, descriptor);
        _close(opened);
#if defined(__MINGW32__) && !defined(_UCRT)
        stream->_file = descriptor;
#endif
        ::SetStdHandle(stdHandle, reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
    }
    // Unbuffered, so text shows at once and is not lost if the process ends abruptly.
    std::setvbuf(stream, nullptr, _IONBF, 0);
}

// The stream has no usable OS handle (a GUI program started without redirection).
bool unconnected(FILE *stream)
{
    const int fd = _fileno(stream);
    // -1 marks an invalid descriptor, -2 a standard stream with no file behind it.
    return fd < 0 || _get_osfhandle(fd) == -1 || _get_osfhandle(fd) == -2;
}

} // namespace

ConsoleResult attachConsole(void (*resync)())
{
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (unconnected(stdout))
            reopenOnConsole(stdout, 1, STD_OUTPUT_HANDLE);
        if (unconnected(stderr))
            reopenOnConsole(stderr, 2, STD_ERROR_HANDLE);
        std::ios::sync_with_stdio();
        return ConsoleResult::parent;
    }
    // Without a parent console, a new one is opened only under a debugger, so an ordinary start
    // shows no stray console window.
    if (!::IsDebuggerPresent())
        return ConsoleResult::none;
    if (!::AllocConsole())
        return ConsoleResult::none;
    reopenOnConsole(stdout, 1, STD_OUTPUT_HANDLE);
    reopenOnConsole(stderr, 2, STD_ERROR_HANDLE);
    std::ios::sync_with_stdio();
    if (resync)
        resync();
    return ConsoleResult::allocated;
}

bool initializeComApartment()
{
    // S_FALSE (already initialised on this thread) also counts as success and also needs its own
    // CoUninitialize; a thread already in another apartment model gives false and must not be
    // balanced.
    return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

HANDLE createInstanceMutex(bool *alreadyRunning, unsigned long waitMs, const wchar_t *name)
{
    // With waitMs 0 the deadline is now, so the loop below is not entered. With 250, retries come
    // at about 100, 200 and 300 ms: the deadline is checked before the sleep, so the wait can
    // overrun by one step.
    const ULONGLONG until = ::GetTickCount64() + waitMs;
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
    // The last error must be read straight after CreateMutexW, before another call replaces it. A
    // failed creation gives a null handle and counts as not existing.
    bool existed = mutex && ::GetLastError() == ERROR_ALREADY_EXISTS;
    // The mutex goes when the last handle to it closes: this copy lets go of its own and asks again.
    while (existed && ::GetTickCount64() < until) {
        ::CloseHandle(mutex);
        ::Sleep(100);
        mutex = ::CreateMutexW(nullptr, FALSE, name);
        existed = mutex && ::GetLastError() == ERROR_ALREADY_EXISTS;
    }
    if (alreadyRunning)
        *alreadyRunning = existed;
    return mutex;
}

namespace {

// The file name of a path, upper-cased for comparing (Windows names ignore case).
std::wstring fileNameOf(std::wstring path)
{
    // "C:\Kds\app.exe" becomes "APP.EXE"; a path without a separator is kept whole.
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        path.erase(0, slash + 1);
    ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

std::wstring processImageName(DWORD processId)
{
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    // length goes in as the buffer's capacity and comes back as the character count without the
    // terminator, which the resize below relies on.
    const bool ok = ::QueryFullProcessImageNameW(process, 0, path.data(), &length);
    ::CloseHandle(process);
    if (!ok)
        return {};
    path.resize(length);
    return fileNameOf(path);
}

struct RunningCopySearch
{
    std::wstring exeName;
    HWND found = nullptr;
};

} // namespace

bool activateRunningCopy()
{
    std::wstring own(MAX_PATH, L'\0');
    own.resize(::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
    RunningCopySearch search{fileNameOf(own)};
    // An empty name would equal the empty result processImageName gives for a process it cannot
    // query, and so match an unrelated window.
    if (search.exeName.empty())
        return false;
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto *s = reinterpret_cast<RunningCopySearch *>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            // Returning TRUE moves on to the next window. Owned windows, such as dialogs, are
            // passed over in favour of the main one.
            if (owner == ::GetCurrentProcessId() || !::IsWindowVisible(window) || ::GetWindow(window, GW_OWNER))
                return TRUE;
            if (processImageName(owner) != s->exeName)
                return TRUE;
            s->found = window;
            // Stopping early makes EnumWindows itself return FALSE, so the outcome is taken from
            // found instead.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return false;
    if (::IsIconic(search.found))
        ::ShowWindow(search.found, SW_RESTORE);
    ::SetForegroundWindow(search.found);
    return true;
}

bool keepDisplayAwake()
{
    // The call returns the previous state, and 0 only on failure. The request belongs to the
    // calling thread, so it must come from one that lives as long as the program.
    return ::SetThreadExecutionState(keepAwakeState) != 0;
}

bool registerRestartAfterFailure()
{
    return SUCCEEDED(::RegisterApplicationRestart(L"", RESTART_NO_PATCH | RESTART_NO_REBOOT));
}

bool restartRegistered(std::wstring *commandLine)
{
    wchar_t text[RESTART_MAX_CMD_LINE] = {};
    DWORD size = RESTART_MAX_CMD_LINE;
    DWORD flags = 0;
    if (FAILED(::GetApplicationRestartSettings(::GetCurrentProcess(), text, &size, &flags)))
        return false;
    if (commandLine)
        *commandLine = text;
    // Registered but with crash or hang restarts switched off counts as false; the patch and
    // reboot flags set above do not matter here.
    return (flags & (RESTART_NO_CRASH | RESTART_NO_HANG)) == 0;
}

ManifestDpi manifestDpiAwareness()
{
    const DPI_AWARENESS_CONTEXT context = ::GetThreadDpiAwarenessContext();
    // Version 2 has to be tested first: the plain awareness value below is per-monitor for both
    // versions.
    if (::AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        return ManifestDpi::perMonitorV2;
    if (::GetAwarenessFromDpiAwarenessContext(context) == DPI_AWARENESS_PER_MONITOR_AWARE)
        return ManifestDpi::perMonitor;
    return ManifestDpi::other;
}

bool startAgain()
{
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0)
            return false;
        // A length equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, ...) until the result is strictly shorter.
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    // CreateProcessW may write into its command line argument, so it gets a modifiable copy.
    std::wstring commandLine = ::GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // Handle inheritance must be TRUE for the standard handles in startup to work in the child.
    // Closing the two returned handles afterwards does not end the new process.
    if (!::CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

std::vector<std::string> processArguments()
{
    return applicationArguments(::GetCommandLineW());
}

std::string modulePathUtf8()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // Same growth rule as in startAgain: only a length below the buffer size proves the path
        // is complete.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return argumentToUtf8(path);
}

} // namespace kds::win
