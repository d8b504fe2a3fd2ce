#pragma once

#include <windows.h>

#include <optional>

namespace kds::win {

// DWMWA_USE_IMMERSIVE_DARK_MODE: older SDK headers do not name it.
inline constexpr DWORD darkModeAttribute = 20;

// Where Windows keeps the light/dark choice of its apps (HKEY_CURRENT_USER).
inline constexpr wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t appsUseLightThemeValue[] = L"AppsUseLightTheme";

// The title-bar decision: dark when apps use the dark theme (value 0), light for any other value,
// none (leave the title bar alone) when the value could not be read.
std::optional<bool> darkTitleFor(std::optional<DWORD> appsUseLightTheme);

// The current user's AppsUseLightTheme DWORD, or none when it is missing or not a DWORD.
std::optional<DWORD> readAppsUseLightTheme();

// Reads the setting and sets the window's dark-mode attribute from it. Gives the decision that
// was applied (none: nothing was changed).
std::optional<bool> applyTitleBarTheme(HWND window);

// For tests: the function that sets a window attribute (DwmSetWindowAttribute by default; Wine
// accepts the call but keeps nothing to read back). Null restores the default.
using DwmAttributeSetter = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
void setDwmAttributeSetterForTesting(DwmAttributeSetter setter);

} // namespace kds::win
