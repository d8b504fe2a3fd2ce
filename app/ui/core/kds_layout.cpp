/*
 * Works out sizes and breakpoints from the space the caller passes in, keeping no state between
 * calls. The free functions hold the rules, and the KdsLayout methods hand them on to QML, so both
 * sides get the same answers. Only the bar height and the place of a card are worked out in the
 * class itself, the latter from shownCards.
 */
#include "app/ui/core/kds_layout.h"

#include "app/ui/core/kds_focus.h"

#include <cmath>

namespace kdslayout {

int cardColumns(double available, double minimum, double scale)
{
    const double m = minimum * scale;
    // n cards need n * m + (n - 1) * 12, hence the extra 12 on both sides: 1000 available with a
    // minimum of 300 gives 1012 / 312 = 3.24, so 3 columns.
    const int n = int(std::floor((available + 12) / (m + 12)));
    // At least one column, even where less than the minimum is available; cardWidth divides by
    // this number.
    return std::clamp(n, 1, 12);
}

int cardWidth(double available, double minimum, double scale)
{
    const int n = cardColumns(available, minimum, scale);
    // Rounded down so that cards and gaps never exceed the space: (1000 - 24) / 3 gives 325.
    return int(std::floor((available - (n - 1) * 12.0) / n));
}

double textScale(double width, double height, double userScale)
{
    if (width >= 1800 && height >= 1000)
        return userScale * 1.2;
    return userScale;
}

bool isLow(double height)
{
    return height < 790;
}

bool offlineBelow(double width, bool online, double scale)
{
    return !online && width < 1000 * scale;
}

bool narrow(double width, double scale)
{
    return width < 1000 * scale;
}

bool clockFits(double width, double scale)
{
    return width >= 640 * scale;
}

int totalsWidth(double width)
{
    return width >= 1200 ? 360 : 300;
}

int tilesPerRow(double width)
{
    return width >= 600 ? 3 : 2;
}

double tileWidth(double width)
{
    const int n = tilesPerRow(width);
    return (width - 8.0 * (n - 1)) / n;
}

} // namespace kdslayout

int KdsLayout::cardWidth(double available, double minimum, double scale) const
{
    return kdslayout::cardWidth(available, minimum, scale);
}

double KdsLayout::textScale(double width, double height) const
{
    return kdslayout::textScale(width, height);
}

bool KdsLayout::isLow(double height) const
{
    return kdslayout::isLow(height);
}

bool KdsLayout::offlineBelow(double width, bool online, double scale) const
{
    return kdslayout::offlineBelow(width, online, scale);
}

bool KdsLayout::narrow(double width, double scale) const
{
    return kdslayout::narrow(width, scale);
}

int KdsLayout::totalsWidth(double width) const
{
    return kdslayout::totalsWidth(width);
}

bool KdsLayout::clockFits(double width, double scale) const
{
    return kdslayout::clockFits(width, scale);
}

int KdsLayout::tilesPerRow(double width) const
{
    return kdslayout::tilesPerRow(width);
}

double KdsLayout::tileWidth(double width) const
{
    return kdslayout::tileWidth(width);
}

int KdsLayout::topBarHeight(double height) const
{
    return kdslayout::isLow(height) ? 64 : 72;
}

int KdsLayout::placeOf(int row, double contentX, double viewWidth, double cardWidth, double spacing, int rows) const
{
    const ShownCards shown = shownCards(contentX, viewWidth, cardWidth, spacing, rows);
    // Places count from 1 at the first shown card: with first 4 and count 3, row 5 has place 2,
    // while row 3 comes to 0 and row 7 to 4, past the count.
    const int place = row - shown.first + 1;
    return place >= 1 && place <= std::min(9, shown.count) ? place : 0;
}
