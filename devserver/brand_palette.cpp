/*
 * Turns one brand colour into a five-colour theme by keeping its hue and moving its lightness
 * until text and background differ enough to read. compute parses the text, goes to HSL for each
 * derived shade and back to RGB, and measures contrast on the rounded result. themeJson builds on
 * compute and adds the logo and a hash-based version tag. The helpers are pure functions and share
 * no state.
 */
#include "devserver/brand_palette.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace devserver {

namespace {

struct Rgb {
    double r, g, b;  // 0..255, whole numbers after rounding
};
struct Hsl {
    double h, s, l;  // 0..1
};

Rgb rounded(Rgb c)
{
    return {std::round(c.r), std::round(c.g), std::round(c.b)};
}

// Grey returns early with hue and saturation 0, because the spread d divides everything after it.
// For #15803D (21, 128, 61) green is largest: the hue is ((61 - 21) / 107 + 2) / 6, about 0.396,
// the saturation about 0.72 and the lightness about 0.29.
Hsl toHsl(Rgb c)
{
    const double r = c.r / 255, g = c.g / 255, b = c.b / 255;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    Hsl out{0, 0, (max + min) / 2};
    if (max == min)
        return out;
    const double d = max - min;
    out.s = out.l > 0.5 ? d / (2 - max - min) : d / (max + min);
    // The added 6 keeps the hue from going negative when red is largest and blue exceeds green.
    if (max == r)
        out.h = (g - b) / d + (g < b ? 6 : 0);
    else if (max == g)
        out.h = (b - r) / d + 2;
    else
        out.h = (r - g) / d + 4;
    out.h /= 6;
    return out;
}

Rgb toRgb(Hsl c)
{
    const double l = std::clamp(c.l, 0.0, 1.0), s = std::clamp(c.s, 0.0, 1.0);
    if (s == 0) {
        const double v = std::round(l * 255);
        return {v, v, v};
    }
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    // The red and blue channels sit a third of a turn from the hue, so t may leave 0..1 and is
    // wrapped once before its segment is chosen.
    auto channel = [&](double t) {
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
        return std::round(255 * f);
    };
    return {channel(c.h + 1.0 / 3), channel(c.h), channel(c.h - 1.0 / 3)};
}

double luminance(Rgb c)
{
    // Undoes the sRGB transfer curve, since the weights below apply to linear light.
    auto linear = [](double channel) {
        const double v = channel / 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b)
{
    const double la = luminance(a), lb = luminance(b);
    // The result runs from 1 to 21 whatever the argument order; the 0.05 also keeps a black colour
    // from dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString hexOf(Rgb c)
{
    auto part = [](double v) { return QStringLiteral("%1").arg(int(std::clamp(std::round(v), 0.0, 255.0)), 2, 16, QLatin1Char('0')); };
    return (QLatin1Char('#') + part(c.r) + part(c.g) + part(c.b)).toUpper();
}

} // namespace

std::optional<QJsonObject> BrandPalette::compute(const QString &brandColor)
{
    static const QRegularExpression pattern(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const auto match = pattern.match(brandColor.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const uint value = match.captured(1).toUInt(nullptr, 16);
    const Rgb brand = rounded({double((value >> 16) & 0xff), double((value >> 8) & 0xff), double(value & 0xff)});
    const Hsl hsl = toHsl(brand);

    const Rgb soft = toRgb({hsl.h, hsl.s * 0.5, 0.925});
    double f = std::min(hsl.l, 0.2);
    Rgb onSoft = toRgb({hsl.h, hsl.s, f});
    // Darkens in steps of 0.01 until the ratio reaches 7. Black at f = 0 ends the loop at the
    // latest.
    while (contrast(onSoft, soft) < 7 && f > 0) {
        f = std::max(0.0, f - 0.01);
        onSoft = toRgb({hsl.h, hsl.s, f});
    }
    const Rgb darkSoft = toRgb({hsl.h, hsl.s * 0.5, 0.16});
    const Rgb darkSurface{0x1C, 0x1F, 0x25};
    double e = std::max(hsl.l, 0.65);
    Rgb darkAccent = toRgb({hsl.h, hsl.s, e});
    // Lightens until the accent reaches 4.5 on both dark backgrounds, or becomes white. A brand
    // colour lighter than 0.65 starts from its own lightness.
    while (!(contrast(darkAccent, darkSurface) >= 4.5 && contrast(darkAccent, darkSoft) >= 4.5) && e < 1) {
        e = std::min(1.0, e + 0.01);
        darkAccent = toRgb({hsl.h, hsl.s, e});
    }
    return QJsonObject{{QStringLiteral("color"), hexOf(brand)},
                       {QStringLiteral("soft"), hexOf(soft)},
                       {QStringLiteral("onSoft"), hexOf(onSoft)},
                       {QStringLiteral("darkAccent"), hexOf(darkAccent)},
                       {QStringLiteral("darkSoft"), hexOf(darkSoft)}};
}

QJsonObject BrandPalette::themeJson(const QString &companyId, const QString &brandColor, const QString &logoUrl)
{
    // The fallback is computed on each call, even for a valid colour; its literal must keep
    // matching the pattern, as the optional is dereferenced.
    const QJsonObject palette = compute(brandColor).value_or(*compute(QStringLiteral("#15803D")));
    // Hashes the normalised colour, so "c2410c" and "#C2410C" give the same tag.
    const QByteArray tag = QCryptographicHash::hash(
        (companyId + QLatin1Char('|') + palette.value(QStringLiteral("color")).toString() + QLatin1Char('|') + logoUrl).toUtf8(),
        QCryptographicHash::Sha256);
    return QJsonObject{{QStringLiteral("companyId"), companyId},
                       {QStringLiteral("brandColor"), palette.value(QStringLiteral("color"))},
                       {QStringLiteral("palette"), palette},
                       {QStringLiteral("logoUrl"), logoUrl.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(logoUrl)},
                       {QStringLiteral("version"), QStringLiteral("v1-") + QString::fromLatin1(tag.toHex().left(12))}};
}

} // namespace devserver
