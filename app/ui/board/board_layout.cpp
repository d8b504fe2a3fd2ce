/*
 * Finds the largest font size at which a set of numbers fits an area as a grid. A cell is measured
 * once at pixel size 100 and scaled linearly for each size tried, so the search needs no further
 * font metrics. The size search and the final grid use the same gap factors, 0.35 and 0.1, which
 * must stay equal in both or a size that passed the search would yield another grid.
 */
#include "app/ui/board/board_layout.h"

#include <QFontMetricsF>

#include <algorithm>

namespace boardlayout {

namespace {

// Rejects NaN, infinity and negative sides; a zero side passes.
bool finite(QSizeF area)
{
    return std::isfinite(area.width()) && std::isfinite(area.height()) && area.width() >= 0 && area.height() >= 0;
}

NumberGrid gridAt(QSizeF cell100, qsizetype count, QSizeF area, double s)
{
    NumberGrid grid;
    grid.size = s;
    grid.cellWidth = cell100.width() * s / 100;
    grid.cellHeight = cell100.height() * s / 100;
    const double gap = s * 0.35;
    // n columns need only n - 1 gaps, hence the gap added to the width. With cells 100 wide at s =
    // 50 the gap is 17.5, and a width of 400 gives floor(417.5 / 117.5) = 3. At least one column
    // is kept even where a cell is wider than the area.
    grid.columns = std::max(1, int(std::floor((area.width() + gap) / (grid.cellWidth + gap))));
    const double rowGap = s * 0.1;
    grid.rowsShown = grid.cellHeight > 0 ? std::max(0, int(std::floor((area.height() + rowGap) / (grid.cellHeight + rowGap))))
                                         : 0;
    // Rounds up: 7 numbers in 3 columns take 3 rows.
    const int rows = int((count + grid.columns - 1) / grid.columns);
    grid.rowsShown = std::min(grid.rowsShown, rows);
    return grid;
}

} // namespace

NumberGrid fitMeasured(QSizeF cell100, qsizetype count, QSizeF area, double start)
{
    if (count <= 0 || !finite(area) || cell100.width() <= 0 || cell100.height() <= 0)
        return gridAt(cell100, count, finite(area) ? area : QSizeF(0, 0), start);
    double s = start;
    while (s > smallest) {
        const double gap = s * 0.35;
        const int perRow = int(std::floor((area.width() + gap) / (cell100.width() * s / 100 + gap)));
        if (perRow >= 1) {
            const qsizetype rows = (count + perRow - 1) / perRow;
            const double needed = cell100.height() * s / 100 * rows + (rows - 1) * s * 0.1;
            if (needed <= area.height())
                return gridAt(cell100, count, area, s);
        }
        // No size that passes is skipped back to: the first fit wins, so going down from `start`
        // finds the largest of the steps.
        s *= 0.94;
    }
    // Used without a fit test, so here `rowsShown` may be less than the rows needed. A `start` of
    // 24 or less also ends here.
    return gridAt(cell100, count, area, smallest);
}

QSizeF measureCell(const QFont &style, int digits)
{
    QFont font = style;
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    // Digits of proportional fonts differ in width: the widest digit stands for every one, so
    // no number is wider than its cell.
    qreal widest = 0;
    QChar digit;
    for (char c = '0'; c <= '9'; ++c) {
        const qreal w = metrics.horizontalAdvance(QChar::fromLatin1(c));
        if (w > widest) {
            widest = w;
            digit = QChar::fromLatin1(c);
        }
    }
    // A count of 0, from an empty list, is measured as one digit.
    const QString line(std::max(1, digits), digit);
    return {metrics.horizontalAdvance(line), metrics.height()};
}

// A minus sign counts as a character too; an empty list gives 0.
int digitsOf(const QList<qint64> &numbers)
{
    int digits = 0;
    for (qint64 n : numbers)
        digits = std::max(digits, int(QString::number(n).size()));
    return digits;
}

double fitNumberSize(const QFont &style, const QList<qint64> &numbers, QSizeF area, double start)
{
    if (numbers.isEmpty() || !finite(area))
        return start;
    return fitMeasured(measureCell(style, digitsOf(numbers)), numbers.size(), area, start).size;
}

double columnBase(double innerWidth)
{
    return std::clamp(innerWidth / 4.2, 36.0, 150.0);
}

} // namespace boardlayout
