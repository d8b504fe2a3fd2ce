#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Layout arithmetic shared by the kitchen screens. Sizes are logical pixels; `scale` is the text
// scale of the page (1.0, or 1.2 on a large screen).
namespace kdslayout {

// Width of the cards of a horizontal row: as many columns of at least `minimum` (scaled) as fit,
// between 1 and 12, sharing `available` with 12 between them.
int cardWidth(double available, double minimum, double scale = 1.0);
// How many cards of that width stand in the row.
int cardColumns(double available, double minimum, double scale = 1.0);
// The large-screen text rule: 1.2 times the user's scale on screens of at least 1800 × 1000.
double textScale(double width, double height, double userScale = 1.0);
// A screen under 790 high.
bool isLow(double height);
// The offline panel stands under the bar (and the badge drops its text): offline on a screen
// narrower than the scaled 1000.
bool offlineBelow(double width, bool online, double scale = 1.0);
// The dishes view stacks its panels: narrower than the scaled 1000.
bool narrow(double width, double scale = 1.0);
// The clock has room in the bar: from the scaled 640 on (narrower, the settings button keeps its place).
bool clockFits(double width, double scale = 1.0);
// The width of the dishes view's totals panel beside the list.
int totalsWidth(double width);
// Reason tiles per row: three from 600 wide, else two; and the width of one.
int tilesPerRow(double width);
double tileWidth(double width);

} // namespace kdslayout

// The same arithmetic for the views.
class KdsLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE int cardWidth(double available, double minimum, double scale) const;
    Q_INVOKABLE double textScale(double width, double height) const;
    Q_INVOKABLE bool isLow(double height) const;
    Q_INVOKABLE bool offlineBelow(double width, bool online, double scale) const;
    Q_INVOKABLE bool narrow(double width, double scale) const;
    Q_INVOKABLE int totalsWidth(double width) const;
    Q_INVOKABLE bool clockFits(double width, double scale) const;
    Q_INVOKABLE int tilesPerRow(double width) const;
    Q_INVOKABLE double tileWidth(double width) const;
    // The bar's height: 64 on a low screen, 72 otherwise.
    Q_INVOKABLE int topBarHeight(double height) const;
    // The place (1 to 9) on the screen of the card at `row` of a row of cards scrolled to
    // `contentX` (see shownCards); 0 when it is not on the screen or past the ninth.
    Q_INVOKABLE int placeOf(int row, double contentX, double viewWidth, double cardWidth, double spacing,
                            int rows) const;
};
