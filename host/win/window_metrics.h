#pragma once

#include <optional>

namespace kds::win {

// A size in pixels, logical or physical as the caller says.
struct PixelSize
{
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize &, const PixelSize &) = default;
};

// A window's origin and size in pixels.
struct Placement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Placement &, const Placement &) = default;
};

// The host window in logical pixels (96 DPI).
inline constexpr Placement hostWindowPlacement{10, 10, 1280, 720};
inline constexpr PixelSize hostMinimumClient{480, 600};
inline constexpr unsigned baseDpi = 96;

// Scale factor of a monitor: DPI / 96.
double dpiScale(unsigned dpi);

// A logical length at this DPI, truncated to whole pixels.
int scaleToDpi(int logical, unsigned dpi);

// Origin and size each scaled and truncated.
Placement scalePlacement(const Placement &logical, unsigned dpi);

// The minimum tracking size of a window whose client area must not get smaller than
// `minimumClient` (logical pixels): the scaled minimum plus the frame (window size minus client
// size, physical pixels). None when either minimum is 0: no minimum then.
std::optional<PixelSize> minimumTrackSize(PixelSize minimumClient, unsigned dpi, PixelSize frame);

} // namespace kds::win
