#include "kit/theme/brand_palette.h"

#include <cmath>

BrandPalette BrandPalette::kelmar()
{
    return {QColor(0x15, 0x80, 0x3D), QColor(0xE5, 0xF3, 0xEA), QColor(0x0E, 0x58, 0x2A),
            QColor(0x66, 0xE6, 0x96), QColor(0x1A, 0x37, 0x25)};
}

namespace {

double channel(int value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &color)
{
    const QColor dark(0x15, 0x17, 0x1C);
    return contrastRatio(Qt::white, color) >= contrastRatio(dark, color) ? QColor(Qt::white) : dark;
}
