#pragma once

#include "kit/theme/brand_palette.h"

#include <QColor>

// A status colour pair: ink for text and icons, tint for backgrounds.
struct StatusColors
{
    QColor ink;
    QColor tint;

    bool operator==(const StatusColors &) const = default;
};

// The neutral colours of one mode.
struct KelmarNeutrals
{
    QColor page;          // page background
    QColor surface;       // cards, dialogs, sheets, fields
    QColor ink;           // text
    QColor inkMuted;
    QColor inkSecondary;  // icons and field labels
    QColor line;          // strong border
    QColor subtle;        // subtle fill and dividers
    QColor outline;
    QColor controlBorder;

    static KelmarNeutrals of(bool dark);
};

// The base theme's own colours for a palette and a brightness: neutrals, the brand palette as the
// mode sees it, and the five status pairs.
struct KelmarTheme
{
    bool dark = false;
    KelmarNeutrals neutrals;
    BrandPalette palette;
    StatusColors warning;
    StatusColors info;
    StatusColors danger;
    StatusColors neutral;
    StatusColors brand;

    static KelmarTheme build(const BrandPalette &palette, bool dark);

    // The brand colour when it stands out from the surface (contrast 3 or more), else the shade
    // readable in this mode.
    QColor action() const;
    QColor onAction() const;
    // The colour scheme's error colour and the colour of text on it.
    QColor error() const;
    QColor onError() const;
};

// Letter spacing for a font size: (e^(−0.1745 size) × 0.185 − 0.0223) × size, to two decimals.
double interTracking(double size);
