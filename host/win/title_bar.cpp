/*
 * Reads the current user's light/dark choice and passes it to DWM as the window's dark-mode
 * attribute; without a readable value the window is left untouched.
 */
#include "win/title_bar.h"

#include <dwmapi.h>

namespace kds::win {

namespace {

DwmAttributeSetter g_setter = nullptr;

} // namespace

std::optional<bool> darkTitleFor(std::optional<DWORD> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

std::optional<DWORD> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // RRF_RT_REG_DWORD makes a value of another type fail, so it counts as missing.
    if (::RegGetValueW(HKEY_CURRENT_USER, personalizeKey, appsUseLightThemeValue, RRF_RT_REG_DWORD,
                       nullptr, &value, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<bool> applyTitleBarTheme(HWND window)
{
    const std::optional<bool> dark = darkTitleFor(readAppsUseLightTheme());
    if (!dark)
        return std::nullopt;
    // DWM reads a four-byte BOOL here, so the one-byte bool is converted first.
    const BOOL enable = *dark ? TRUE : FALSE;
    const DwmAttributeSetter set = g_setter ? g_setter : &::DwmSetWindowAttribute;
    set(window, darkModeAttribute, &enable, sizeof enable);
    return dark;
}

void setDwmAttributeSetterForTesting(DwmAttributeSetter setter)
{
    g_setter = setter;
}

} // namespace kds::win
