#pragma once

namespace kds::win {

// Title of the host window: "Vemba Кухня".
inline constexpr wchar_t hostWindowTitle[] = L"Vemba \u041a\u0443\u0445\u043d\u044f";

} // namespace kds::win
