#pragma once

#include <QColor>

// The five colours of a brand: the colour itself, its light and dark tints and the shades readable
// on them. The network's own palette arrives with its theme; until then the program's default.
struct BrandPalette
{
    QColor color;
    QColor soft;
    QColor onSoft;
    QColor darkAccent;
    QColor darkSoft;

    // The program's own palette, made from its brand colour #15803D.
    static BrandPalette kelmar();

    bool operator==(const BrandPalette &) const = default;
};

// WCAG 2 relative luminance of an opaque colour.
double relativeLuminance(const QColor &color);
// (lighter + 0.05) / (darker + 0.05).
double contrastRatio(const QColor &a, const QColor &b);
// White when it contrasts with the colour at least as well as the dark text colour #15171C, else that.
QColor readableOn(const QColor &color);
