/*
 * Asks Windows for DPI values and window rectangles and feeds them to the arithmetic in
 * window_metrics, then writes the results back to Windows.
 */
#include "win/window_rules.h"

#include <shellscalingapi.h>

namespace kds::win {

unsigned monitorDpi(HMONITOR monitor)
{
    UINT x = 0;
    UINT y = 0;
    // A null monitor, a failed call and a zero DPI all end at 96, which is a scale of 1.
    if (!monitor || FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0)
        return baseDpi;
    return x;
}

unsigned dpiAt(POINT point)
{
    return monitorDpi(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
}

unsigned windowDpi(HWND window)
{
    return monitorDpi(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

PixelSize frameOf(HWND window)
{
    RECT outer{};
    RECT client{};
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    // The two rectangles use different origins, screen and client area, so only their sizes can be
    // compared.
    return {(outer.right - outer.left) - (client.right - client.left),
            (outer.bottom - outer.top) - (client.bottom - client.top)};
}

bool applyMinimumTrackSize(HWND window, MINMAXINFO *info, PixelSize minimumClient)
{
    const auto track = minimumTrackSize(minimumClient, windowDpi(window), frameOf(window));
    if (!track || !info)
        return false;
    // Windows expects the size of the whole window here, which is why the frame is included.
    info->ptMinTrackSize.x = track->width;
    info->ptMinTrackSize.y = track->height;
    return true;
}

void moveToSuggestedRect(HWND window, const RECT &suggested)
{
    ::SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace kds::win
