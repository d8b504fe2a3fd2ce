#pragma once

#include "win/window_metrics.h"

#include <windows.h>

namespace kds::win {

// The host's rules for a top-level window, shared by its own window class and by the glue that
// applies them to a window created by the UI toolkit.

// DPI of a monitor (effective DPI; 96 when Windows cannot say).
unsigned monitorDpi(HMONITOR monitor);
// DPI of the monitor nearest to a point, and of the monitor that holds most of a window.
unsigned dpiAt(POINT point);
unsigned windowDpi(HWND window);

// Window size minus client size, in physical pixels.
PixelSize frameOf(HWND window);

// WM_GETMINMAXINFO: sets the minimum tracking size so the client area keeps `minimumClient`
// logical pixels at the window's DPI. False (nothing changed) when there is no minimum.
bool applyMinimumTrackSize(HWND window, MINMAXINFO *info, PixelSize minimumClient);

// WM_DPICHANGED: moves and resizes the window to the rectangle Windows proposes, keeping the Z
// order and without activating it.
void moveToSuggestedRect(HWND window, const RECT &suggested);

} // namespace kds::win
