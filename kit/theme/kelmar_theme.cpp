#include "kit/theme/kelmar_theme.h"

#include <cmath>

KelmarNeutrals KelmarNeutrals::of(bool dark)
{
    if (dark)
        return {QColor(0x12, 0x14, 0x18), QColor(0x1C, 0x1F, 0x25), QColor(0xF2, 0xF3, 0xF5),
                QColor(0xA7, 0xAD, 0xB8), QColor(0xD5, 0xD9, 0xE0), QColor(0x2C, 0x30, 0x38),
                QColor(0x26, 0x2A, 0x31), QColor(0x3A, 0x3F, 0x48), QColor(0x6A, 0x70, 0x7C)};
    return {QColor(0xF4, 0xF5, 0xF7), QColor(0xFF, 0xFF, 0xFF), QColor(0x15, 0x17, 0x1C),
            QColor(0x5E, 0x64, 0x72), QColor(0x3B, 0x40, 0x4B), QColor(0xE3, 0xE5, 0xEA),
            QColor(0xEE, 0xF0, 0xF3), QColor(0xDA, 0xDD, 0xE3), QColor(0x86, 0x8C, 0x98)};
}

KelmarTheme KelmarTheme::build(const BrandPalette &palette, bool dark)
{
    KelmarTheme t;
    t.dark = dark;
    t.neutrals = KelmarNeutrals::of(dark);
    t.palette = palette;
    if (dark) {
        t.palette.soft = palette.darkSoft;
        t.palette.onSoft = palette.darkAccent;
        t.warning = {QColor(0xF5, 0xB5, 0x67), QColor(0x3A, 0x2A, 0x14)};
        t.info = {QColor(0x8D, 0xB4, 0xFF), QColor(0x17, 0x25, 0x3F)};
        t.danger = {QColor(0xFF, 0x8A, 0x80), QColor(0x3D, 0x1A, 0x18)};
        t.neutral = {QColor(0xD5, 0xD9, 0xE0), QColor(0x2A, 0x2E, 0x36)};
        t.brand = {palette.darkAccent, palette.darkSoft};
    } else {
        t.warning = {QColor(0x8A, 0x42, 0x08), QColor(0xFD, 0xF1, 0xE4)};
        t.info = {QColor(0x1D, 0x4F, 0xA8), QColor(0xE8, 0xF0, 0xFD)};
        t.danger = {QColor(0xB4, 0x23, 0x18), QColor(0xFD, 0xEC, 0xEA)};
        t.neutral = {QColor(0x3B, 0x40, 0x4B), QColor(0xF0, 0xF1, 0xF4)};
        t.brand = {palette.onSoft, palette.soft};
    }
    return t;
}

QColor KelmarTheme::action() const
{
    if (contrastRatio(palette.color, neutrals.surface) >= 3)
        return palette.color;
    return dark ? palette.darkAccent : palette.onSoft;
}

QColor KelmarTheme::onAction() const
{
    return readableOn(action());
}

QColor KelmarTheme::error() const
{
    return dark ? danger.tint : QColor(0xB4, 0x23, 0x18);
}

QColor KelmarTheme::onError() const
{
    return dark ? danger.ink : QColor(Qt::white);
}

double interTracking(double size)
{
    const double raw = (std::exp(-0.1745 * size) * 0.185 - 0.0223) * size;
    return std::round(raw * 100.0) / 100.0;
}
