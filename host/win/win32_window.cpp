/*
 * Ties one native top-level window to one C++ object. create() registers the shared class when
 * needed and hands `this` to Windows; windowProc() stores it in the window's user data and from
 * then on routes messages to the virtual handleMessage(). Teardown starts either in destroy() or
 * with WM_DESTROY, and both clear the handle and the user data first so that the other path finds
 * nothing left to do. A count of live objects decides when the class is unregistered.
 */
#include "win/win32_window.h"

#include "win/title_bar.h"
#include "win/window_rules.h"

namespace kds::win {

namespace {

int g_liveWindows = 0;
bool g_classRegistered = false;

// WM_DWMCOLORIZATIONCOLORCHANGED is not in every SDK's headers.
constexpr UINT colorizationChanged = 0x0320;

} // namespace

Win32Window::Win32Window()
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    // Counted down before destroy(), which unregisters the class only at zero: with two objects
    // alive, the first destructor leaves 1 and the class stays.
    --g_liveWindows;
    destroy();
}

int Win32Window::liveCount()
{
    return g_liveWindows;
}

bool Win32Window::classRegistered()
{
    return g_classRegistered;
}

bool Win32Window::registerClass()
{
    if (g_classRegistered)
        return true;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::windowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(iconResource));
    windowClass.lpszClassName = className;
    // A failure leaves the flag false, so the next create() tries again.
    g_classRegistered = ::RegisterClassW(&windowClass) != 0;
    return g_classRegistered;
}

bool Win32Window::create(const std::wstring &title, POINT origin, SIZE size)
{
    // A second create() on the same object first tears down the earlier window.
    destroy();
    if (!registerClass())
        return false;
    // At 120 DPI the placement 10, 10, 1280 x 720 becomes 12, 12, 1600 x 900.
    const unsigned dpi = dpiAt(origin);
    const Placement placement = scalePlacement(
        {static_cast<int>(origin.x), static_cast<int>(origin.y), static_cast<int>(size.cx),
         static_cast<int>(size.cy)},
        dpi);
    // The last argument reaches windowProc() as lpCreateParams; m_window is set there, before this
    // call returns.
    const HWND window = ::CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW,
                                          placement.x, placement.y, placement.width,
                                          placement.height, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applyTitleBarTheme(window);
    // When onCreate() gives false the native window still exists until destroy() or the destructor
    // runs.
    return onCreate();
}

void Win32Window::show()
{
    if (m_window)
        ::ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::setChildContent(HWND content)
{
    // Remembered even before there is a window; null only forgets the child and leaves its parent
    // as it is.
    m_childContent = content;
    if (!content || !m_window)
        return;
    ::SetParent(content, m_window);
    const RECT area = clientArea();
    ::MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    ::SetFocus(content);
}

void Win32Window::setQuitOnClose(bool quitOnClose)
{
    m_quitOnClose = quitOnClose;
}

void Win32Window::setMinimumSize(int width, int height)
{
    m_minimumWidth = width;
    m_minimumHeight = height;
}

RECT Win32Window::clientArea() const
{
    RECT area{};
    if (m_window)
        ::GetClientRect(m_window, &area);
    return area;
}

void Win32Window::destroy()
{
    // Runs on each call, with or without a window, and create() calls destroy() too, so an
    // override must cope with repeated calls.
    onDestroy();
    if (m_window) {
        const HWND window = m_window;
        // With the handle and user data cleared, the WM_DESTROY sent by DestroyWindow goes to the
        // default procedure: no second teardown, and no quit message for a window closed through
        // destroy().
        m_window = nullptr;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        ::DestroyWindow(window);
    }
    // Must follow DestroyWindow, because Windows refuses to unregister a class that still has
    // windows.
    if (g_liveWindows == 0 && g_classRegistered) {
        ::UnregisterClassW(className, ::GetModuleHandleW(nullptr));
        g_classRegistered = false;
    }
}

bool Win32Window::onCreate()
{
    return true;
}

void Win32Window::onDestroy()
{
}

void Win32Window::enableNonClientDpiScaling(HWND window)
{
    // Present from Windows 10 1607 on; older systems scale the frame themselves or not at all.
    const HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Enable = BOOL(WINAPI *)(HWND);
    const auto enable = reinterpret_cast<Enable>(
        reinterpret_cast<void *>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    ::FreeLibrary(user32);
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // This call takes effect only while WM_NCCREATE is being handled.
        enableNonClientDpiScaling(window);
        self->m_window = window;
        // The default handling stores the title, and its non-zero result lets creation go on.
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    // User data is still null for messages that come before WM_NCCREATE, such as the first
    // WM_GETMINMAXINFO, and null again after teardown.
    if (auto *self = reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->handleMessage(window, message, wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // The native window is going away on its own: forget it first so destroy() does not
        // destroy it a second time.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        m_window = nullptr;
        // With the handle already forgotten this amounts to onDestroy(); the object itself still
        // counts as live, so the class stays registered.
        destroy();
        if (m_quitOnClose)
            ::PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED:
        moveToSuggestedRect(window, *reinterpret_cast<const RECT *>(lParam));
        return 0;
    case WM_SIZE:
        if (m_childContent) {
            const RECT area = clientArea();
            ::MoveWindow(m_childContent, area.left, area.top, area.right - area.left,
                         area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_childContent)
            ::SetFocus(m_childContent);
        return 0;
    case colorizationChanged:
        applyTitleBarTheme(window);
        return 0;
    case WM_GETMINMAXINFO:
        if (m_minimumWidth != 0 && m_minimumHeight != 0) {
            applyMinimumTrackSize(window, reinterpret_cast<MINMAXINFO *>(lParam),
                                  {m_minimumWidth, m_minimumHeight});
            return 0;
        }
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace kds::win
