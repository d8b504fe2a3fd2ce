/*
 * Derives a whole palette from one brand colour and converts colours between hex text, JSON, RGB
 * and HSL. compute() takes the brand apart into hue, saturation and lightness, keeps the hue, and
 * moves only the lightness until the WCAG contrast ratio is high enough. The contrast functions
 * work on 8-bit channels, so each candidate is judged as it will be drawn, after rounding.
 * fromJson and toJson bypass the arithmetic and carry the five finished colours.
 */
#include "kit/theme/brand_palette.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Shared by fromJson and toJson: renaming a key makes palettes saved under the old name
// unreadable.
const QString colorKey = QStringLiteral("color");
const QString softKey = QStringLiteral("soft");
const QString onSoftKey = QStringLiteral("onSoft");
const QString darkAccentKey = QStringLiteral("darkAccent");
const QString darkSoftKey = QStringLiteral("darkSoft");

// The dark mode's surface, on which the dark accent must read.
const QColor darkSurface(0x1C, 0x1F, 0x25);

// Undoes the sRGB transfer curve for one channel, 0 to 255, giving linear light from 0 to 1. Near
// black the curve is a straight line: 10 (0.039) is divided by 12.92, while 11 (0.043) takes the
// power branch.
double linear(int value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int channelOf(double unit)
{
    return std::clamp(int(std::round(255.0 * unit)), 0, 255);
}

} // namespace

BrandPalette BrandPalette::kelmar()
{
    // Computed on the first call and kept; later calls copy it.
    static const BrandPalette palette = compute(QColor(0x15, 0x80, 0x3D));
    return palette;
}

BrandPalette BrandPalette::compute(const QColor &brand)
{
    // Copies only red, green and blue, so a translucent brand colour is treated as opaque.
    const QColor color(brand.red(), brand.green(), brand.blue());
    const KelmarHsl hsl = hslOf(color);

    BrandPalette p;
    p.color = color;
    p.soft = colorOfHsl({hsl.h, hsl.s * 0.5, 0.925});

    // Darken until the shade reads on the tint at 7:1, or black is reached.
    double f = std::min(hsl.l, 0.2);
    // The lightness starts at 0.2 or at the brand's own if darker. #15803D has lightness 0.29, so
    // it starts at 0.2 and already reaches about 7.5:1 on its tint, and the loop does not run.
    p.onSoft = colorOfHsl({hsl.h, hsl.s, f});
    while (contrastRatio(p.onSoft, p.soft) < 7 && f > 0) {
        // Clamping makes the last step land exactly on 0, where the loop condition ends the
        // search.
        f = std::max(0.0, f - 0.01);
        p.onSoft = colorOfHsl({hsl.h, hsl.s, f});
    }

    // Must be set before the search below, which measures the accent against it.
    p.darkSoft = colorOfHsl({hsl.h, hsl.s * 0.5, 0.16});

    // Lighten until the accent reads at 4.5:1 on both dark backgrounds, or white is reached.
    double e = std::max(hsl.l, 0.65);
    p.darkAccent = colorOfHsl({hsl.h, hsl.s, e});
    while (!(contrastRatio(p.darkAccent, darkSurface) >= 4.5 && contrastRatio(p.darkAccent, p.darkSoft) >= 4.5)
           && e < 1) {
        e = std::min(1.0, e + 0.01);
        p.darkAccent = colorOfHsl({hsl.h, hsl.s, e});
    }
    return p;
}

std::optional<BrandPalette> BrandPalette::fromJson(const QJsonValue &value)
{
    // A missing key reads as an undefined value, which parseHexColor rejects like any other
    // non-text.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto color = parseHexColor(object.value(colorKey));
    const auto soft = parseHexColor(object.value(softKey));
    const auto onSoft = parseHexColor(object.value(onSoftKey));
    const auto darkAccent = parseHexColor(object.value(darkAccentKey));
    const auto darkSoft = parseHexColor(object.value(darkSoftKey));
    if (!color || !soft || !onSoft || !darkAccent || !darkSoft)
        return std::nullopt;
    // Filled by position: the order must match the fields of BrandPalette, as the compiler cannot
    // tell five QColors apart.
    return BrandPalette{*color, *soft, *onSoft, *darkAccent, *darkSoft};
}

QJsonObject BrandPalette::toJson() const
{
    return {{colorKey, hexOf(color)},
            {softKey, hexOf(soft)},
            {onSoftKey, hexOf(onSoft)},
            {darkAccentKey, hexOf(darkAccent)},
            {darkSoftKey, hexOf(darkSoft)}};
}

std::optional<QColor> parseHexColor(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const QRegularExpressionMatch match = pattern.match(value.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Six hex digits fit in 24 bits: 0x15803D splits into 0x15, 0x80 and 0x3D.
    const uint rgb = match.captured(1).toUInt(nullptr, 16);
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

std::optional<QColor> parseHexColor(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseHexColor(value.toString());
}

QString hexOf(const QColor &color)
{
    // Padding to two digits keeps a channel of 5 as "05"; without it the text would no longer
    // parse.
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// For #15803D the channels are 21, 128 and 61: lightness 149/510 = 0.292, saturation 107/149 =
// 0.718, hue (40/107 + 2)/6 = 0.396.
KelmarHsl hslOf(const QColor &color)
{
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    KelmarHsl out;
    out.l = (max + min) / 2;
    // Greys keep hue and saturation 0; going on would divide by zero.
    if (max == min)
        return out;
    const double d = max - min;
    out.s = out.l > 0.5 ? d / (2 - max - min) : d / (max + min);
    // Adding 6 keeps the hue from going negative when blue exceeds green: (255, 0, 51) gives -0.2
    // + 6 = 5.8, then 0.967.
    if (max == r)
        out.h = (g - b) / d + (g < b ? 6 : 0);
    else if (max == g)
        out.h = (b - r) / d + 2;
    else
        out.h = (r - g) / d + 4;
    out.h /= 6;
    return out;
}

QColor colorOfHsl(const KelmarHsl &hsl)
{
    const double l = std::clamp(hsl.l, 0.0, 1.0);
    const double s = std::clamp(hsl.s, 0.0, 1.0);
    if (s == 0) {
        const int grey = channelOf(l);
        return QColor(grey, grey, grey);
    }
    // q is the strongest channel and p the weakest, with the lightness midway between them.
    // Lightness 0.292 and saturation 0.718 give 0.502 and 0.082, that is 128 and 21.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const auto channel = [p, q](double t) {
        // The offsets of a third can push a hue just outside 0 to 1; one turn brings it back.
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        double f;
        if (t < 1.0 / 6)
            f = p + (q - p) * 6 * t;
        else if (t < 1.0 / 2)
            f = q;
        else if (t < 2.0 / 3)
            f = p + (q - p) * (2.0 / 3 - t) * 6;
        else
            f = p;
        return channelOf(f);
    };
    return QColor(channel(hsl.h + 1.0 / 3), channel(hsl.h), channel(hsl.h - 1.0 / 3));
}

double relativeLuminance(const QColor &color)
{
    return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The order of the arguments does not matter. The result runs from 1 for equal luminance to 21
    // for black and white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &color)
{
    const QColor dark(0x15, 0x17, 0x1C);
    return contrastRatio(QColor(255, 255, 255), color) >= contrastRatio(dark, color) ? QColor(255, 255, 255) : dark;
}
