// A real host window (needs a display: run under xvfb-run). The test runs itself once per DPI,
// 96, 144 and 192: Wine reads the DPI from the registry when a process starts, so each run is a
// child process started after the value is set.
#include "check.h"
#include "registry_fixture.h"

#include "win/host_startup.h"
#include "win/host_window_text.h"
#include "win/title_bar.h"
#include "win/win32_window.h"
#include "win/window_rules.h"

#include <dwmapi.h>

using namespace kds::win;

namespace {

unsigned g_expectedDpi = 0;

struct Call
{
    HWND window;
    DWORD attribute;
    BOOL value;
};
std::vector<Call> g_calls;

// Records the call and passes it on to DWM, so the real function still runs.
HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size)
{
    g_calls.push_back({window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(data) : -1});
    return ::DwmSetWindowAttribute(window, attribute, data, size);
}

// The host window with a child window standing in for the engine's view.
class TestWindow : public Win32Window
{
public:
    HWND content = nullptr;
    bool destroyedSeen = false;

protected:
    bool onCreate() override
    {
        content = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, handle(),
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
        setChildContent(content);
        show();
        return content != nullptr;
    }
    void onDestroy() override { destroyedSeen = destroyedSeen || handle() == nullptr; }
};

RECT windowRect(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

// The child's rectangle in its parent's client coordinates equals the whole client area.
bool fillsParent(HWND child, HWND parent)
{
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&rect), 2);
    RECT client{};
    ::GetClientRect(parent, &client);
    return ::EqualRect(&rect, &client);
}

SIZE clientSize(HWND window)
{
    RECT rect{};
    ::GetClientRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void pumpMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool underWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

} // namespace

TEST(hostWindowFollowsTheDpiAndTheTheme)
{
    check::row() = "dpi " + std::to_string(g_expectedDpi);
    const SavedRegistryValue theme(personalizeKey, appsUseLightThemeValue);
    REQUIRE(theme.setDword(0)); // apps use the dark theme
    setDwmAttributeSetterForTesting(&recordAttribute);

    const unsigned dpi = dpiAt({10, 10});
    if (underWine())
        CHECK_EQ(dpi, g_expectedDpi);

    auto *window = new TestWindow;
    window->setMinimumSize(hostMinimumClient.width, hostMinimumClient.height);
    REQUIRE(window->create(hostWindowTitle, {10, 10}, {1280, 720}));
    const HWND hwnd = window->handle();
    REQUIRE(hwnd != nullptr);
    CHECK(::IsWindowVisible(hwnd));
    CHECK(Win32Window::classRegistered());
    wchar_t title[64]{};
    ::GetWindowTextW(hwnd, title, 64);
    CHECK_EQ(std::wstring(title), std::wstring(L"Vemba \u041a\u0443\u0445\u043d\u044f"));
    CHECK_EQ(::GetWindowLongW(hwnd, GWL_STYLE) & 0x00CF0000, LONG(0x00CF0000));

    // Created at the scaled origin and size.
    const Placement expected = scalePlacement(hostWindowPlacement, dpi);
    const RECT created = windowRect(hwnd);
    CHECK_EQ(created.left, LONG(expected.x));
    CHECK_EQ(created.top, LONG(expected.y));
    CHECK_EQ(created.right - created.left, LONG(expected.width));
    CHECK_EQ(created.bottom - created.top, LONG(expected.height));

    // The engine's view fills the client area and follows it.
    CHECK(fillsParent(window->content, hwnd));
    CHECK(::GetParent(window->content) == hwnd);

    // Dark title bar: attribute 20 set to true on this window.
    REQUIRE(!g_calls.empty());
    CHECK(g_calls.back().window == hwnd);
    CHECK_EQ(g_calls.back().attribute, DWORD(20));
    CHECK_EQ(g_calls.back().value, TRUE);

    // Refuses to shrink below the minimum client size (scaled), frame not counted.
    ::SetWindowPos(hwnd, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pumpMessages();
    CHECK_EQ(clientSize(hwnd).cx, LONG(scaleToDpi(480, dpi)));
    CHECK_EQ(clientSize(hwnd).cy, LONG(scaleToDpi(600, dpi)));
    CHECK(fillsParent(window->content, hwnd));
    // A size above the minimum is taken as asked.
    const PixelSize frame = frameOf(hwnd);
    const int wide = scaleToDpi(900, dpi) + frame.width;
    const int tall = scaleToDpi(700, dpi) + frame.height;
    ::SetWindowPos(hwnd, nullptr, 0, 0, wide, tall, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK_EQ(windowRect(hwnd).right - windowRect(hwnd).left, LONG(wide));
    CHECK_EQ(windowRect(hwnd).bottom - windowRect(hwnd).top, LONG(tall));

    // Windows switches to light apps: the title bar follows on the colorization message.
    REQUIRE(theme.setDword(1));
    const std::size_t before = g_calls.size();
    ::SendMessageW(hwnd, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    REQUIRE(g_calls.size() == before + 1);
    CHECK(g_calls.back().window == hwnd);
    CHECK_EQ(g_calls.back().value, FALSE);
    // An unreadable value leaves the title bar alone.
    theme.remove();
    ::SendMessageW(hwnd, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    CHECK_EQ(g_calls.size(), before + 1);

    // Moved to a monitor of another DPI: the window takes the rectangle Windows proposes.
    RECT proposed{40, 50, 40 + scaleToDpi(1000, dpi), 50 + scaleToDpi(800, dpi)};
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi * 2, dpi * 2), reinterpret_cast<LPARAM>(&proposed));
    const RECT moved = windowRect(hwnd);
    CHECK_EQ(moved.left, proposed.left);
    CHECK_EQ(moved.top, proposed.top);
    CHECK_EQ(moved.right, proposed.right);
    CHECK_EQ(moved.bottom, proposed.bottom);

    // Closing destroys the window and posts the quit message; the class goes with the last window.
    window->setQuitOnClose(true);
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    CHECK(!::IsWindow(hwnd));
    CHECK(window->handle() == nullptr);
    CHECK(window->destroyedSeen);
    MSG quit{};
    CHECK(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    CHECK_EQ(quit.message, UINT(WM_QUIT));
    CHECK_EQ(quit.wParam, WPARAM(0));
    CHECK_EQ(Win32Window::liveCount(), 1);
    CHECK(Win32Window::classRegistered());
    delete window;
    CHECK_EQ(Win32Window::liveCount(), 0);
    CHECK(!Win32Window::classRegistered());
    setDwmAttributeSetterForTesting(nullptr);
}

TEST(theManifestMakesThePerMonitorAwareness)
{
    // Version 2 on Windows 10; Wine knows only the first per-monitor awareness.
    const ManifestDpi dpi = manifestDpiAwareness();
    CHECK(dpi == ManifestDpi::perMonitorV2 || dpi == ManifestDpi::perMonitor);
}

TEST(noMinimumUnlessBothAreSet)
{
    Win32Window window;
    window.setMinimumSize(480, 0);
    REQUIRE(window.create(L"no minimum", {10, 10}, {1280, 720}));
    const HWND hwnd = window.handle();
    ::SetWindowPos(hwnd, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK(clientSize(hwnd).cx < LONG(scaleToDpi(480, g_expectedDpi)));
    CHECK(clientSize(hwnd).cy < LONG(scaleToDpi(600, g_expectedDpi)));
    // A window created again replaces the old one.
    REQUIRE(window.create(L"again", {10, 10}, {640, 480}));
    CHECK(!::IsWindow(hwnd));
    CHECK(::IsWindow(window.handle()));
}

namespace {

// Parent: runs the cases in a child process at each DPI.
int runAtEachDpi()
{
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const SavedRegistryValue logPixels(L"Control Panel\\Desktop", L"LogPixels");
    int failed = 0;
    for (const unsigned dpi : {96u, 144u, 192u}) {
        logPixels.setDword(dpi);
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --child " + std::to_wstring(dpi);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::printf("== at %u dpi\n", dpi);
        std::fflush(stdout);
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &startup, &process)) {
            std::printf("cannot start the child (error %lu)\n", ::GetLastError());
            ++failed;
            continue;
        }
        ::WaitForSingleObject(process.hProcess, 60000);
        DWORD code = 1;
        ::GetExitCodeProcess(process.hProcess, &code);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
        if (code != 0)
            ++failed;
    }
    std::printf("%s\n", failed ? "FAILED at some DPI" : "passed at every DPI");
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--child") {
        g_expectedDpi = static_cast<unsigned>(std::stoul(argv[2]));
        return check::runAll(1, argv);
    }
    return runAtEachDpi();
}
