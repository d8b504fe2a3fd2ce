#pragma once

#include "win/window_metrics.h"

#include <windows.h>

#include <string>

namespace kds::win {

// The host's top-level window: DPI-scaled placement, a minimum client size, a title bar that
// follows the Windows light/dark setting, and one child window (the UI engine's view) filling it.
class Win32Window
{
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the native window (hidden) with origin and size in logical pixels, scaled for the
    // DPI of the monitor nearest to the origin. Gives the result of onCreate().
    bool create(const std::wstring &title, POINT origin, SIZE size);
    void show();
    void setChildContent(HWND content);
    // Post the quit message when the window is destroyed.
    void setQuitOnClose(bool quitOnClose);
    // Minimum client size in logical pixels; no minimum unless both are non-zero.
    void setMinimumSize(int width, int height);
    RECT clientArea() const;
    HWND handle() const { return m_window; }
    HWND childContent() const { return m_childContent; }
    void destroy();

    // Fixed name of the host's window class.
    static constexpr wchar_t className[] = L"VembaKdsHostWindow";
    // Icon resource of the executable used for the window class.
    static constexpr int iconResource = 101;
    // Live Win32Window objects, and whether the class is registered.
    static int liveCount();
    static bool classRegistered();

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool onCreate();
    virtual void onDestroy();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void enableNonClientDpiScaling(HWND window);
    static bool registerClass();

    bool m_quitOnClose = false;
    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
    int m_minimumWidth = 0;
    int m_minimumHeight = 0;
};

} // namespace kds::win
