#pragma once

#include <QColor>

#include <array>

// The kitchen's colour roles, in the order of the colour table.
enum class KdsColor {
    page,
    card,
    cardBorder,
    divider,
    well,
    ink,
    inkMuted,
    attentionInk,
    headTint,
    headInk,
    warnTint,
    warnInk,
    dangerTint,
    dangerInk,
    dangerBorder,
    freshAccent,
    waitingTint,
    waitingInk,
    cookingTint,
    cookingInk,
    readyTint,
    readyInk,
    readyRow,
    doneInk,
    excludeInk,
    commentTint,
    shadow,
    onlineDot,
    offlineDot,
    // Not a colour: no border, no background.
    none,
};

inline constexpr int kdsColorCount = int(KdsColor::none);

// The 29 kitchen colours of one brightness: what late, warning, new, cooking and ready look like.
class KdsColors
{
public:
    static KdsColors from(bool dark);

    QColor operator[](KdsColor role) const;
    bool dark() const { return m_dark; }

private:
    std::array<QColor, kdsColorCount> m_colors;
    bool m_dark = false;
};
