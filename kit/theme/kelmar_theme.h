#pragma once

#include "kit/theme/brand_palette.h"

#include <QColor>
#include <QPalette>
#include <QString>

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

    bool operator==(const KelmarNeutrals &) const = default;
};

// The base theme's own colours for a palette and a brightness: neutrals, the brand palette as the
// mode sees it (in dark mode soft is the dark soft tint and onSoft the dark accent), and the five
// status pairs.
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

    // The brand colour when it stands out from the surface (contrast 3 or more) and its label
    // colour reads on it (4.5 or more), else the palette's shade readable in this mode.
    QColor action() const;
    QColor onAction() const;
    // The error colour: field error lines and borders on the surface, the error snack bar's
    // background; onError is the text on it. In dark mode the danger pair's ink, with its tint on it.
    QColor error() const;
    QColor onError() const;
    // Text typed into fields and the hint shown while a field is empty.
    QColor fieldInk() const { return neutrals.ink; }
    QColor placeholderInk() const { return neutrals.inkMuted; }
    // Selected text in fields.
    QColor selection() const { return action(); }
    QColor onSelection() const { return onAction(); }
    // The text of disabled filled buttons: halfway between muted ink and ink.
    QColor disabledInk() const;
    QColor disabledFill() const { return dark ? neutrals.line : neutrals.subtle; }

    // The theme's colours in the roles of a QPalette, for the toolkit's own controls (text fields,
    // tool tips, busy indicators) that take their colours from the window's palette.
    QPalette controlsPalette() const;

    bool operator==(const KelmarTheme &) const = default;
};

// Letter spacing for a font size: (e^(−0.1745 size) × 0.185 − 0.0223) × size, to two decimals.
double interTracking(double size);
