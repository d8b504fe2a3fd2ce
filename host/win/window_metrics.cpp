/*
 * Pure arithmetic from logical to physical pixels, with no Windows calls.
 */
#include "win/window_metrics.h"

namespace kds::win {

double dpiScale(unsigned dpi)
{
    return static_cast<double>(dpi) / baseDpi;
}

int scaleToDpi(int logical, unsigned dpi)
{
    // The cast drops the fraction toward zero: 10 at 120 DPI is 12.5 and gives 12.
    return static_cast<int>(logical * dpiScale(dpi));
}

Placement scalePlacement(const Placement &logical, unsigned dpi)
{
    return {scaleToDpi(logical.x, dpi), scaleToDpi(logical.y, dpi), scaleToDpi(logical.width, dpi),
            scaleToDpi(logical.height, dpi)};
}

std::optional<PixelSize> minimumTrackSize(PixelSize minimumClient, unsigned dpi, PixelSize frame)
{
    if (minimumClient.width == 0 || minimumClient.height == 0)
        return std::nullopt;
    // 480 x 600 at 144 DPI with a 16 x 39 frame gives 736 x 939.
    return PixelSize{scaleToDpi(minimumClient.width, dpi) + frame.width,
                     scaleToDpi(minimumClient.height, dpi) + frame.height};
}

} // namespace kds::win
