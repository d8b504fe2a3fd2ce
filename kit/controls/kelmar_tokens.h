#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The design tokens of every screen: the text sizes, the spacings and the corner radii, in one
// place. QML reads them as KelmarTokens.<name>; C++ that measures what a view draws reads the same
// constants from KelmarTokens::Values. Near values that serve one role (14 and 16 between items)
// stay separate tokens: each token keeps the pixels of the views that use it.
class KelmarTokens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Text sizes in pixels at text scale 1 (KelmarText multiplies them by the page's scale).
    Q_PROPERTY(int textFine READ textFine CONSTANT)
    Q_PROPERTY(int textSmall READ textSmall CONSTANT)
    Q_PROPERTY(int textLabel READ textLabel CONSTANT)
    Q_PROPERTY(int textBody READ textBody CONSTANT)
    Q_PROPERTY(int textControl READ textControl CONSTANT)
    Q_PROPERTY(int textLead READ textLead CONSTANT)
    Q_PROPERTY(int textEmphasis READ textEmphasis CONSTANT)
    Q_PROPERTY(int textItem READ textItem CONSTANT)
    Q_PROPERTY(int textTitle READ textTitle CONSTANT)
    Q_PROPERTY(int textTitleLarge READ textTitleLarge CONSTANT)
    Q_PROPERTY(int textHeadline READ textHeadline CONSTANT)
    Q_PROPERTY(int textHeadlineLarge READ textHeadlineLarge CONSTANT)
    Q_PROPERTY(int textNumber READ textNumber CONSTANT)
    Q_PROPERTY(int textDisplaySmall READ textDisplaySmall CONSTANT)
    Q_PROPERTY(int textDisplay READ textDisplay CONSTANT)
    // Spacings, margins and paddings.
    Q_PROPERTY(int spaceHair READ spaceHair CONSTANT)
    Q_PROPERTY(int space2xs READ space2xs CONSTANT)
    Q_PROPERTY(int spaceXs READ spaceXs CONSTANT)
    Q_PROPERTY(int spaceS READ spaceS CONSTANT)
    Q_PROPERTY(int spaceM READ spaceM CONSTANT)
    Q_PROPERTY(int spaceMPlus READ spaceMPlus CONSTANT)
    Q_PROPERTY(int spaceL READ spaceL CONSTANT)
    Q_PROPERTY(int spaceLPlus READ spaceLPlus CONSTANT)
    Q_PROPERTY(int spaceXl READ spaceXl CONSTANT)
    Q_PROPERTY(int spaceXlPlus READ spaceXlPlus CONSTANT)
    Q_PROPERTY(int space2xl READ space2xl CONSTANT)
    Q_PROPERTY(int space3xl READ space3xl CONSTANT)
    Q_PROPERTY(int space4xl READ space4xl CONSTANT)
    Q_PROPERTY(int space5xl READ space5xl CONSTANT)
    Q_PROPERTY(int spaceFieldTrailing READ spaceFieldTrailing CONSTANT)
    // Corner radii.
    Q_PROPERTY(double radiusHair READ radiusHair CONSTANT)
    Q_PROPERTY(double radiusDot READ radiusDot CONSTANT)
    Q_PROPERTY(double radiusChip READ radiusChip CONSTANT)
    Q_PROPERTY(double radiusTag READ radiusTag CONSTANT)
    Q_PROPERTY(double radiusBadge READ radiusBadge CONSTANT)
    Q_PROPERTY(double radiusInner READ radiusInner CONSTANT)
    Q_PROPERTY(double radiusSegment READ radiusSegment CONSTANT)
    Q_PROPERTY(double radiusMark READ radiusMark CONSTANT)
    Q_PROPERTY(double radiusField READ radiusField CONSTANT)
    Q_PROPERTY(double radiusControl READ radiusControl CONSTANT)
    Q_PROPERTY(double radiusCard READ radiusCard CONSTANT)
    Q_PROPERTY(double radiusCardShadow READ radiusCardShadow CONSTANT)
    Q_PROPERTY(double radiusPanel READ radiusPanel CONSTANT)
    Q_PROPERTY(double radiusPill READ radiusPill CONSTANT)
    Q_PROPERTY(double radiusPillLarge READ radiusPillLarge CONSTANT)
    Q_PROPERTY(double radiusSheet READ radiusSheet CONSTANT)

public:
    using QObject::QObject;

    struct Values
    {
        // Text sizes in pixels at text scale 1 (KelmarText multiplies them by the page's scale).
        static constexpr int textFine = 13; // fine print under a callout's title
        static constexpr int textSmall = 14; // notes, field labels, bar texts, compact buttons
        static constexpr int textLabel = 15; // buttons, chips, badges, captions
        static constexpr int textBody = 16; // body text
        static constexpr int textControl = 17; // tabs, menu rows, the larger controls' labels
        static constexpr int textLead = 18; // a sheet's lead line, typed text
        static constexpr int textEmphasis = 19; // strong one-line actions and callout titles
        static constexpr int textItem = 20; // dish names, list rows, section titles of a screen
        static constexpr int textTitle = 22; // sheet titles and sheet buttons
        static constexpr int textTitleLarge = 24; // large sheet titles
        static constexpr int textHeadline = 26; // the bar's station name and clock, entry headings
        static constexpr int textHeadlineLarge = 28; // the board's branch name, an empty screen's title
        static constexpr int textNumber = 30; // the order number on a card
        static constexpr int textDisplaySmall = 32; // a screen's empty state
        static constexpr int textDisplay = 40; // the board's clock
        // Spacings, margins and paddings.
        static constexpr int spaceHair = 1; // a hairline offset
        static constexpr int space2xs = 2;
        static constexpr int spaceXs = 4;
        static constexpr int spaceS = 6;
        static constexpr int spaceM = 8;
        static constexpr int spaceMPlus = 10;
        static constexpr int spaceL = 12;
        static constexpr int spaceLPlus = 14;
        static constexpr int spaceXl = 16;
        static constexpr int spaceXlPlus = 18;
        static constexpr int space2xl = 20;
        static constexpr int space3xl = 24;
        static constexpr int space4xl = 28;
        static constexpr int space5xl = 32;
        static constexpr int spaceFieldTrailing = 52; // a field's right padding that leaves room for its trailing button
        // Corner radii.
        static constexpr double radiusHair = 2; // scroll bar handles, the sheet's grip
        static constexpr double radiusDot = 6; // the connection dot
        static constexpr double radiusChip = 7; // dish chips
        static constexpr double radiusTag = 8; // tags, plaques, small blocks
        static constexpr double radiusBadge = 9; // the board column's round badge
        static constexpr double radiusInner = 10; // a card's head, segments inside a frame
        static constexpr double radiusSegment = 11; // the mode switch's segments
        static constexpr double radiusMark = 11.2; // a network's 40-high mark
        static constexpr double radiusField = 12; // fields, notes, inner buttons
        static constexpr double radiusControl = 14; // buttons, tiles, bars' controls
        static constexpr double radiusCard = 16; // cards and callouts
        static constexpr double radiusCardShadow = 17; // the shadow under a card
        static constexpr double radiusPanel = 20; // the board's highlight box
        static constexpr double radiusPill = 22; // 44-high round buttons
        static constexpr double radiusPillLarge = 24; // 48-high round buttons and chips
        static constexpr double radiusSheet = 28; // sheets and the board's columns
    };

    static int textFine() { return Values::textFine; }
    static int textSmall() { return Values::textSmall; }
    static int textLabel() { return Values::textLabel; }
    static int textBody() { return Values::textBody; }
    static int textControl() { return Values::textControl; }
    static int textLead() { return Values::textLead; }
    static int textEmphasis() { return Values::textEmphasis; }
    static int textItem() { return Values::textItem; }
    static int textTitle() { return Values::textTitle; }
    static int textTitleLarge() { return Values::textTitleLarge; }
    static int textHeadline() { return Values::textHeadline; }
    static int textHeadlineLarge() { return Values::textHeadlineLarge; }
    static int textNumber() { return Values::textNumber; }
    static int textDisplaySmall() { return Values::textDisplaySmall; }
    static int textDisplay() { return Values::textDisplay; }
    static int spaceHair() { return Values::spaceHair; }
    static int space2xs() { return Values::space2xs; }
    static int spaceXs() { return Values::spaceXs; }
    static int spaceS() { return Values::spaceS; }
    static int spaceM() { return Values::spaceM; }
    static int spaceMPlus() { return Values::spaceMPlus; }
    static int spaceL() { return Values::spaceL; }
    static int spaceLPlus() { return Values::spaceLPlus; }
    static int spaceXl() { return Values::spaceXl; }
    static int spaceXlPlus() { return Values::spaceXlPlus; }
    static int space2xl() { return Values::space2xl; }
    static int space3xl() { return Values::space3xl; }
    static int space4xl() { return Values::space4xl; }
    static int space5xl() { return Values::space5xl; }
    static int spaceFieldTrailing() { return Values::spaceFieldTrailing; }
    static double radiusHair() { return Values::radiusHair; }
    static double radiusDot() { return Values::radiusDot; }
    static double radiusChip() { return Values::radiusChip; }
    static double radiusTag() { return Values::radiusTag; }
    static double radiusBadge() { return Values::radiusBadge; }
    static double radiusInner() { return Values::radiusInner; }
    static double radiusSegment() { return Values::radiusSegment; }
    static double radiusMark() { return Values::radiusMark; }
    static double radiusField() { return Values::radiusField; }
    static double radiusControl() { return Values::radiusControl; }
    static double radiusCard() { return Values::radiusCard; }
    static double radiusCardShadow() { return Values::radiusCardShadow; }
    static double radiusPanel() { return Values::radiusPanel; }
    static double radiusPill() { return Values::radiusPill; }
    static double radiusPillLarge() { return Values::radiusPillLarge; }
    static double radiusSheet() { return Values::radiusSheet; }
};
