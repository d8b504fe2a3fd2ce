#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>

#include <cmath>
#include <limits>

// How the status board lays out a column of order numbers: cells as wide as the widest number,
// s × 0.35 apart within a row and s × 0.1 between rows, at the largest size s (from `start`
// down by 6 % a step, at least 24) at which all of them fit the area.
namespace boardlayout {

inline constexpr double smallest = 24;

struct NumberGrid
{
    double size = 0;
    int columns = 1;
    double cellWidth = 0;
    double cellHeight = 0;
    // Rows that stand fully inside the area; what is more is cut off.
    int rowsShown = 0;
};

// The fit from a measure of one cell at size 100 (`cell100`: a line of the widest number's count
// of digits); pure arithmetic.
NumberGrid fitMeasured(QSizeF cell100, qsizetype count, QSizeF area, double start);
// The width and height at size 100 of `digits` widest digits in the font (the font's own pixel size
// is ignored).
QSizeF measureCell(const QFont &style, int digits);
// The count of decimal characters of the widest number.
int digitsOf(const QList<qint64> &numbers);
// The font size for the numbers: `start` with no numbers or an area without a finite size.
double fitNumberSize(const QFont &style, const QList<qint64> &numbers, QSizeF area, double start);
// The column's base size: its inner width / 4.2, between 36 and 150.
double columnBase(double innerWidth);

} // namespace boardlayout
