/*
 * Turns a brand palette and a light/dark flag into the finished set of theme colours. build()
 * fixes the neutrals, the mode's brand shades and the status pairs; the other theme methods derive
 * their colours from those stored values at each call and cache nothing. controlsPalette() gathers
 * the results into a QPalette for toolkit controls. interTracking() stands apart and uses only the
 * size it is given.
 */
#include "kit/theme/kelmar_theme.h"

#include <cmath>

KelmarNeutrals KelmarNeutrals::of(bool dark)
{
    // Both lists are positional, with nine colours in the same order, so moving an entry in one of
    // them gives a role the wrong colour in that mode only.
    if (dark)
        return {QColor(0x12, 0x14, 0x18), QColor(0x1C, 0x1F, 0x25), QColor(0xF2, 0xF3, 0xF5),
                QColor(0xA7, 0xAD, 0xB8), QColor(0xD5, 0xD9, 0xE0), QColor(0x2C, 0x30, 0x38),
                QColor(0x26, 0x2A, 0x31), QColor(0x3A, 0x3F, 0x48), QColor(0x6A, 0x70, 0x7C)};
    return {QColor(0xF4, 0xF5, 0xF7), QColor(0xFF, 0xFF, 0xFF), QColor(0x15, 0x17, 0x1C),
            QColor(0x5E, 0x64, 0x72), QColor(0x3B, 0x40, 0x4B), QColor(0xE3, 0xE5, 0xEA),
            QColor(0xEE, 0xF0, 0xF3), QColor(0xDA, 0xDD, 0xE3), QColor(0x86, 0x8C, 0x98)};
}

// The result's palette is already resolved for the mode. To switch modes, build again from the
// original palette: a dark theme's soft and onSoft no longer hold the light shades.
KelmarTheme KelmarTheme::build(const BrandPalette &palette, bool dark)
{
    KelmarTheme t;
    t.dark = dark;
    t.neutrals = KelmarNeutrals::of(dark);
    t.palette = palette;
    if (dark) {
        // Overwriting soft and onSoft lets later readers use the same two fields in both modes.
        t.palette.soft = palette.darkSoft;
        t.palette.onSoft = palette.darkAccent;
        // Each pair is ink first, then tint; error() and onError() rely on that order for danger.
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
    // A mid-light brand colour can stand out from the surface while neither white nor dark text
    // reads on it; the buttons' labels must, so the readable shade acts then too.
    const QColor brandColor = palette.color;
    // With a luminance of 0.20, white gives 1.05 / 0.25 = 4.2 and #15171C about 4.3, so the label
    // test fails even though the colour passes 3:1 against a white surface.
    if (contrastRatio(brandColor, neutrals.surface) >= 3 && contrastRatio(readableOn(brandColor), brandColor) >= 4.5)
        return brandColor;
    return dark ? palette.darkAccent : palette.onSoft;
}

QColor KelmarTheme::onAction() const
{
    // Measured against action() rather than palette.color, so the label still fits when the
    // fallback shade is used.
    return readableOn(action());
}

// The light value repeats the light danger ink set in build(), so change both together.
QColor KelmarTheme::error() const
{
    // Dark mode's error must read as text on the dark surface, so it is the danger ink, not its
    // tint (which is nearly the surface's own colour).
    return dark ? danger.ink : QColor(0xB4, 0x23, 0x18);
}

QColor KelmarTheme::onError() const
{
    return dark ? danger.tint : QColor(255, 255, 255);
}

QColor KelmarTheme::disabledInk() const
{
    const QColor a = neutrals.inkMuted;
    const QColor b = neutrals.ink;
    // Channel-wise midpoint; integer division drops the half, so 94 and 21 give 57. The result is
    // opaque.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QPalette KelmarTheme::controlsPalette() const
{
    const KelmarNeutrals &n = neutrals;
    QPalette p;
    // Active and Inactive get identical colours, so a window does not change its look when it
    // loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, n.page);
        p.setColor(group, QPalette::WindowText, n.ink);
        p.setColor(group, QPalette::Base, n.surface);
        p.setColor(group, QPalette::AlternateBase, n.subtle);
        p.setColor(group, QPalette::Text, fieldInk());
        p.setColor(group, QPalette::PlaceholderText, placeholderInk());
        p.setColor(group, QPalette::Button, n.surface);
        p.setColor(group, QPalette::ButtonText, n.ink);
        p.setColor(group, QPalette::BrightText, error());
        p.setColor(group, QPalette::Highlight, selection());
        p.setColor(group, QPalette::HighlightedText, onSelection());
        p.setColor(group, QPalette::Link, action());
        p.setColor(group, QPalette::LinkVisited, action());
        // Tool tips: ink with surface text in light mode, the line colour with ink in dark mode.
        p.setColor(group, QPalette::ToolTipBase, dark ? n.line : n.ink);
        p.setColor(group, QPalette::ToolTipText, dark ? n.ink : n.surface);
        p.setColor(group, QPalette::Light, dark ? n.outline : n.surface);
        p.setColor(group, QPalette::Midlight, n.line);
        p.setColor(group, QPalette::Mid, n.controlBorder);
        p.setColor(group, QPalette::Dark, n.inkSecondary);
        p.setColor(group, QPalette::Shadow, n.ink);
    }
    // Disabled repeats every role set in the loop above, so a role added there needs its own line
    // here.
    p.setColor(QPalette::Disabled, QPalette::Window, n.page);
    p.setColor(QPalette::Disabled, QPalette::WindowText, n.inkMuted);
    p.setColor(QPalette::Disabled, QPalette::Base, disabledFill());
    p.setColor(QPalette::Disabled, QPalette::AlternateBase, n.subtle);
    p.setColor(QPalette::Disabled, QPalette::Text, n.inkMuted);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, n.inkMuted);
    p.setColor(QPalette::Disabled, QPalette::Button, disabledFill());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledInk());
    p.setColor(QPalette::Disabled, QPalette::BrightText, error());
    p.setColor(QPalette::Disabled, QPalette::Highlight, n.controlBorder);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, n.surface);
    p.setColor(QPalette::Disabled, QPalette::Link, n.inkMuted);
    p.setColor(QPalette::Disabled, QPalette::LinkVisited, n.inkMuted);
    p.setColor(QPalette::Disabled, QPalette::ToolTipBase, dark ? n.line : n.ink);
    p.setColor(QPalette::Disabled, QPalette::ToolTipText, dark ? n.ink : n.surface);
    p.setColor(QPalette::Disabled, QPalette::Light, dark ? n.outline : n.surface);
    p.setColor(QPalette::Disabled, QPalette::Midlight, n.line);
    // Mid and Dark each take a different neutral here than in the enabled groups.
    p.setColor(QPalette::Disabled, QPalette::Mid, n.subtle);
    p.setColor(QPalette::Disabled, QPalette::Dark, n.controlBorder);
    p.setColor(QPalette::Disabled, QPalette::Shadow, n.ink);
    return p;
}

// The bracket is a fraction of the size, positive for small text and negative above about 12.1:
// size 10 gives 0.10, 14 gives -0.09 and 32 gives -0.69.
double interTracking(double size)
{
    const double raw = (std::exp(-0.1745 * size) * 0.185 - 0.0223) * size;
    // Rounds to two decimals, halves away from zero.
    return std::round(raw * 100.0) / 100.0;
}
