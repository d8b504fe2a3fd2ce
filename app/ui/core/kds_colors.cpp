#include "app/ui/core/kds_colors.h"

namespace {

struct Pair
{
    QRgb light;
    QRgb dark;
};

// In the order of KdsColor.
constexpr std::array<Pair, kdsColorCount> table{{
    {0xFFEFEAE3, 0xFF121418}, // page
    {0xFFFFFFFF, 0xFF1C1F25}, // card
    {0xFFE2DCD3, 0xFF2C3038}, // cardBorder
    {0xFFEEE9E2, 0xFF2C3038}, // divider
    {0xFFE7E2DA, 0xFF2A2E36}, // well: light enough for muted labels to read (4.6:1)
    {0xFF1A1B1F, 0xFFF2F3F5}, // ink
    {0xFF5E6472, 0xFFA7ADB8}, // inkMuted
    {0xFF8A4208, 0xFFF5B567}, // attentionInk
    {0xFFF1EEE9, 0xFF262A31}, // headTint
    {0xFF1A1B1F, 0xFFF2F3F5}, // headInk
    {0xFFFCEFD9, 0xFF3A2A14}, // warnTint
    {0xFF8A4208, 0xFFF5B567}, // warnInk
    {0xFFFDE4E1, 0xFF3D1A18}, // dangerTint
    {0xFFB42318, 0xFFFF8A80}, // dangerInk
    {0xFFD92D20, 0xFFFF8A80}, // dangerBorder
    {0xFF2563EB, 0xFF8DB4FF}, // freshAccent
    {0xFFEEEBE6, 0xFF2E333B}, // waitingTint
    {0xFF545A66, 0xFFC0C5CE}, // waitingInk
    {0xFFDCE8FF, 0xFF1E2F4D}, // cookingTint
    {0xFF1D4FA8, 0xFF9CC0FF}, // cookingInk
    {0xFFD9F2E3, 0xFF143726}, // readyTint
    {0xFF166534, 0xFF6EE7B7}, // readyInk
    {0xFFF7FBF8, 0xFF19241F}, // readyRow
    {0xFF6B7079, 0xFF9AA1AD}, // doneInk
    {0xFFB45309, 0xFFF5B567}, // excludeInk
    {0xFFF1EEE9, 0xFF2E333B}, // commentTint
    {0x14281E14, 0x66000000}, // shadow: alpha 20 and 102
    {0xFF16A34A, 0xFF34D399}, // onlineDot
    {0xFFEAB308, 0xFFFACC15}, // offlineDot
}};

} // namespace

KdsColors KdsColors::from(bool dark)
{
    KdsColors colors;
    colors.m_dark = dark;
    for (int i = 0; i < kdsColorCount; ++i)
        colors.m_colors[size_t(i)] = QColor::fromRgba(dark ? table[size_t(i)].dark : table[size_t(i)].light);
    return colors;
}

QColor KdsColors::operator[](KdsColor role) const
{
    if (role == KdsColor::none)
        return QColor(Qt::transparent);
    return m_colors[size_t(role)];
}
