// vemba_kds_host.exe as a program: its resources, and one copy at a time (needs a
// display: run under xvfb-run). The executable's path is the first argument.
#include "check.h"

#include "win/host_startup.h"
#include "win/win32_window.h"
#include "win/window_metrics.h"
#include "win/window_rules.h"

using namespace kds::win;

namespace {

// Filled by main before the first case runs, and made absolute when Windows can resolve it, so the
// cases don't depend on the current folder.
std::wstring g_program;

// Looks in one fixed language and code page block. A string stored under another block reads as
// <missing>, which then fails the comparison in the caller.
std::wstring versionText(const std::vector<BYTE> &info, const wchar_t *name)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041904b0\\") + name;
    LPVOID value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value || length == 0)
        return L"<missing>";
    // For a string value the length counts the terminating null: "Vemba" gives 6, so 5 characters
    // are copied. The zero check above keeps the subtraction from wrapping round.
    return std::wstring(static_cast<const wchar_t *>(value), length - 1);
}

// A null window means that start() saw no visible window. The process handles can still be open
// then, and whoever called start() has to close them.
struct Running
{
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
};

// Carries the process id into the EnumWindows callback and the result out. The callback captures
// nothing, so its LPARAM is the one way in.
struct FindWindowOf
{
    DWORD processId;
    HWND found;
};

// Matches both the owning process and the window class, so neither another copy's window nor a
// helper window of the same process is taken. Gives null when nothing matches.
HWND windowOf(DWORD processId)
{
    FindWindowOf search{processId, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto *s = reinterpret_cast<FindWindowOf *>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t name[64]{};
            ::GetClassNameW(window, name, 64);
            if (owner == s->processId && std::wstring(name) == Win32Window::className) {
                s->found = window;
                // Stopping early makes EnumWindows itself return FALSE, which is why its result is
                // not looked at.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Starts one copy and polls for its window. A copy that exits by itself ends the polling early,
// with the window null and the handles still open.
Running start()
{
    Running running;
    // CreateProcessW may write into the command line, so it has to be a modifiable string. The
    // extra arguments, one of them non-ASCII, must not keep the program from starting.
    std::wstring commandLine = L"\"" + g_program + L"\" --unused \"\u0430\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &running.process))
        return running;
    ::WaitForInputIdle(running.process.hProcess, 20000);
    // The window shows up once the program's start-up is done; give it up to 20 s.
    for (int i = 0; i < 400 && !running.window; ++i) {
        running.window = windowOf(running.process.dwProcessId);
        // A window that exists but is still hidden counts as not there yet. The 50 ms wait on the
        // process is both the pause between tries (400 x 50 ms = 20 s) and the check for an early
        // exit.
        if (!running.window || !::IsWindowVisible(running.window)) {
            running.window = nullptr;
            if (::WaitForSingleObject(running.process.hProcess, 50) == WAIT_OBJECT_0)
                break;
        }
    }
    return running;
}

// Needs a non-null window. Closes both handles, so the Running must not be used afterwards.
DWORD closeAndWait(Running &running)
{
    ::PostMessageW(running.window, WM_CLOSE, 0, 0);
    // Stays 99 when the program ignores WM_CLOSE for 20 s and is killed. The 98 given to
    // TerminateProcess is not read back, so callers see 99 for a hang.
    DWORD code = 99;
    if (::WaitForSingleObject(running.process.hProcess, 20000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(running.process.hProcess, &code);
    else
        ::TerminateProcess(running.process.hProcess, 98);
    ::CloseHandle(running.process.hProcess);
    ::CloseHandle(running.process.hThread);
    return code;
}

} // namespace

TEST(carriesTheVersionResource)
{
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(g_program.c_str(), &ignored);
    REQUIRE(size > 0);
    std::vector<BYTE> info(size);
    REQUIRE(::GetFileVersionInfoW(g_program.c_str(), 0, size, info.data()));

    // Will point into info, so that buffer has to outlive it.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    REQUIRE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<LPVOID *>(&fixed), &length));
    REQUIRE(fixed != nullptr);
    CHECK_EQ(fixed->dwSignature, DWORD(0xFEEF04BD));
    CHECK_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(1, 0)));   // 0.1
    CHECK_EQ(fixed->dwFileVersionLS, DWORD(MAKELONG(17, 0)));  // 0.17
    CHECK_EQ(fixed->dwProductVersionMS, DWORD(MAKELONG(1, 0)));
    CHECK_EQ(fixed->dwProductVersionLS, DWORD(MAKELONG(17, 0)));
    CHECK_EQ(fixed->dwFileType, DWORD(VFT_APP));

    const std::wstring kitchen = L"Vemba \u041a\u0443\u0445\u043d\u044f";
    const struct
    {
        const wchar_t *name;
        std::wstring value;
    } strings[] = {
        {L"ProductName", kitchen},
        {L"FileDescription", kitchen},
        {L"CompanyName", L"Vemba"},
        {L"InternalName", L"vemba_kds"},
        {L"OriginalFilename", L"vemba_kds.exe"},
        {L"FileVersion", L"0.1.0+17"},
        {L"ProductVersion", L"0.1.0+17"},
    };
    for (const auto &s : strings) {
        check::row() = check::utf8(s.name);
        CHECK_EQ(versionText(info, s.name), s.value);
    }
}

TEST(carriesTheManifestAndTheIcon)
{
    // Mapped as data, so none of the program's code runs. The resource pointers below stay valid
    // until FreeLibrary.
    const HMODULE image = ::LoadLibraryExW(g_program.c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    REQUIRE(image != nullptr);
    const HRSRC manifest = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    REQUIRE(manifest != nullptr);
    const char *text = static_cast<const char *>(::LockResource(::LoadResource(image, manifest)));
    // The resource has no terminating null, so its size must be passed.
    const std::string xml(text, ::SizeofResource(image, manifest));
    // Plain text search: the same setting written with other quotes or spacing would fail.
    for (const char *part : {"level=\"asInvoker\"", ">PerMonitorV2</dpiAwareness>",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        check::row() = part;
        CHECK(xml.find(part) != std::string::npos);
    }
    check::row().clear();

    const HRSRC group = ::FindResourceW(image, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    REQUIRE(group != nullptr);
    const auto *directory = static_cast<const WORD *>(::LockResource(::LoadResource(image, group)));
    REQUIRE(directory != nullptr);
    CHECK_EQ(directory[1], WORD(1));   // icons
    CHECK(directory[2] >= 5);          // several sizes
    // LoadImageW may stretch the nearest size, so success does not prove that an exact 16 or 256
    // image exists. Loaded without LR_SHARED, both icons must be destroyed here.
    const HICON small = static_cast<HICON>(::LoadImageW(image, MAKEINTRESOURCEW(101), IMAGE_ICON, 16, 16, 0));
    const HICON large = static_cast<HICON>(::LoadImageW(image, MAKEINTRESOURCEW(101), IMAGE_ICON, 256, 256, 0));
    CHECK(small != nullptr);
    CHECK(large != nullptr);
    if (small)
        ::DestroyIcon(small);
    if (large)
        ::DestroyIcon(large);
    ::FreeLibrary(image);
}

// The order matters: the second copy needs the first one running, and the third needs it gone. A
// copy already running before the test would make the first start fail.
TEST(oneCopyRunsAndASecondLeavesAtOnce)
{
    Running first = start();
    REQUIRE(first.window != nullptr);

    wchar_t title[64]{};
    ::GetWindowTextW(first.window, title, 64);
    CHECK_EQ(std::wstring(title), std::wstring(L"Vemba \u041a\u0443\u0445\u043d\u044f"));
    // Placement at the monitor's DPI (this test is DPI-aware through the same manifest).
    const Placement expected = scalePlacement(hostWindowPlacement, dpiAt({10, 10}));
    RECT rect{};
    ::GetWindowRect(first.window, &rect);
    CHECK_EQ(rect.left, LONG(expected.x));
    CHECK_EQ(rect.top, LONG(expected.y));
    CHECK_EQ(rect.right - rect.left, LONG(expected.width));
    CHECK_EQ(rect.bottom - rect.top, LONG(expected.height));
    // The program's named mutex exists while it runs.
    const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, instanceMutexName);
    CHECK(mutex != nullptr);
    // A handle kept open here would keep the mutex alive after the first copy ends, and the third
    // copy could take that for a running program.
    if (mutex)
        ::CloseHandle(mutex);

    // A second copy opens no window and ends with 0 while the first keeps running.
    Running second = start();
    CHECK(second.window == nullptr);
    DWORD code = 99;
    // start() also gives a null window after its time runs out, so this wait is what proves that
    // the second copy really ended.
    CHECK_EQ(::WaitForSingleObject(second.process.hProcess, 10000), DWORD(WAIT_OBJECT_0));
    ::GetExitCodeProcess(second.process.hProcess, &code);
    CHECK_EQ(code, DWORD(0));
    ::CloseHandle(second.process.hProcess);
    ::CloseHandle(second.process.hThread);
    CHECK(::IsWindow(first.window));

    CHECK_EQ(closeAndWait(first), DWORD(0));
    // Once the first is gone, a new copy runs again.
    Running third = start();
    CHECK(third.window != nullptr);
    if (third.window)
        CHECK_EQ(closeAndWait(third), DWORD(0));
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::printf("usage: test_host_program <vemba_kds_host.exe> [case...]\n");
        return 2;
    }
    const std::string program = argv[1];
    g_program.assign(program.begin(), program.end());
    wchar_t full[MAX_PATH];
    if (::GetFullPathNameW(g_program.c_str(), MAX_PATH, full, nullptr))
        g_program = full;
    // Drops the path from what runAll sees: {test, host.exe, caseA} becomes {test, caseA}, with
    // the count going from 3 to 2.
    argv[1] = argv[0];
    return check::runAll(argc - 1, argv + 1);
}
