#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The five colours of a brand: the colour itself, its light and dark tints and the shades readable
// on them. The network's own palette arrives with its theme; until then the program's default.
// JSON form: {"color", "soft", "onSoft", "darkAccent", "darkSoft"}, each "#RRGGBB".
struct BrandPalette
{
    QColor color;
    // A very light tint: backgrounds of brand-coloured areas in light mode.
    QColor soft;
    // A dark shade readable on soft (at least 7:1 where the hue allows).
    QColor onSoft;
    // A light shade readable on the dark surface and on darkSoft (at least 4.5:1).
    QColor darkAccent;
    // A very dark tint: backgrounds of brand-coloured areas in dark mode.
    QColor darkSoft;

    // The program's own palette: compute() of its brand colour #15803D.
    static BrandPalette kelmar();
    // The palette derived from a brand colour (see brand_palette.cpp for the arithmetic).
    static BrandPalette compute(const QColor &brand);
    // All five keys must hold colours; anything else gives none.
    static std::optional<BrandPalette> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    bool operator==(const BrandPalette &) const = default;
};

// "#15803D", "15803d", " #15803D " give the opaque colour; anything else (five or seven digits, a
// name, a value that is not a text) gives none.
std::optional<QColor> parseHexColor(const QString &value);
std::optional<QColor> parseHexColor(const QJsonValue &value);
// "#" and two upper-case hexadecimal digits per channel.
QString hexOf(const QColor &color);

// Hue, saturation and lightness, each 0 to 1.
struct KelmarHsl
{
    double h = 0;
    double s = 0;
    double l = 0;
};
KelmarHsl hslOf(const QColor &color);
// Lightness and saturation are clamped to 0..1, the hue wrapped; channels rounded half away from 0.
QColor colorOfHsl(const KelmarHsl &hsl);

// WCAG 2 relative luminance of an opaque colour.
double relativeLuminance(const QColor &color);
// (lighter + 0.05) / (darker + 0.05).
double contrastRatio(const QColor &a, const QColor &b);
// White when it contrasts with the colour at least as well as the dark text colour #15171C, else that.
QColor readableOn(const QColor &color);
