// The drawings of the brand mark: the wordmark with the connection dot, and the kitchen lockup with
// the application name beneath it. Path texts use absolute M, L, H, V, C and Z commands.
#include "kit/brand/vemba_art.h"

namespace {

// A path text with its colour, the short form in which the lists below are kept. It has no kind
// and no opacity, because shapesOf() turns each piece into a path shape at full opacity.
struct Piece
{
    // The text is also the key of the cache in vembaPath(), so equal texts share one parsed path.
    QString path;
    // Written as ARGB, but painting uses only the low 24 bits; changing the leading FF would not
    // make a piece translucent.
    quint32 color;
};

// The wordmark's letters in near-black, in art units with y growing downward and the letters
// standing on y = 800. Most letters are built from several overlapping pieces: an upright from x
// 1007.8 to 1117.8, for instance, meets an arch whose left leg has the same edges. Move such
// pieces together. The overlaps do not show because the pieces are opaque; with an opacity below 1
// they would appear darker.
const QList<Piece> &wordLight()
{
    // Built on the first call and then shared. The round letters hold their outer and inner
    // outlines in one text: QPainterPath fills odd-even by default, which leaves the inner outline
    // empty. Both outlines run in the same direction, so a winding fill would close the hole, and
    // splitting them into two pieces would paint it over.
    static const QList<Piece> pieces{
        {QStringLiteral("M 77.8 320 L 207.8 320 L 287.8 620 L 367.8 320 L 497.8 320 L 352.8 800 L 222.8 800 Z"), 0xFF15171C},
        {QStringLiteral("M 990.5 526.6 C 974.7 414.4 882.6 328.5 769.5 320.6 C 656.5 312.7 553.3 384.9 522.1 493.8 C 490.9 602.8 540.1 718.7 640.1 771.9 C 740.2 825.1 863.8 801.1 936.7 714.3 L 852.4 643.6 C 812.9 690.6 746 703.6 691.8 674.8 C 637.6 646 610.9 583.2 627.8 524.2 C 644.8 465.2 700.6 426 761.9 430.3 C 823.1 434.6 873 481.1 881.5 541.9 Z"), 0xFF15171C},
        {QStringLiteral("M 617.8 510 H 992.8 V 600 H 617.8 Z"), 0xFF15171C},
        {QStringLiteral("M 1007.8 320 H 1117.8 V 800 H 1007.8 Z"), 0xFF15171C},
        {QStringLiteral("M 1372.8 502.5 C 1372.8 401.7 1291.1 320 1190.3 320 C 1089.5 320 1007.8 401.7 1007.8 502.5 L 1117.8 502.5 C 1117.8 462.5 1150.3 430 1190.3 430 C 1230.3 430 1262.8 462.5 1262.8 502.5 Z"), 0xFF15171C},
        {QStringLiteral("M 1262.8 502.5 H 1372.8 V 800 H 1262.8 Z"), 0xFF15171C},
        {QStringLiteral("M 1627.8 502.5 C 1627.8 401.7 1546.1 320 1445.3 320 C 1344.5 320 1262.8 401.7 1262.8 502.5 L 1372.8 502.5 C 1372.8 462.5 1405.3 430 1445.3 430 C 1485.3 430 1517.8 462.5 1517.8 502.5 Z"), 0xFF15171C},
        {QStringLiteral("M 1517.8 502.5 H 1627.8 V 800 H 1517.8 Z"), 0xFF15171C},
        {QStringLiteral("M 1642.8 60 H 1752.8 V 800 H 1642.8 Z"), 0xFF15171C},
        {QStringLiteral("M 2122.8 560 C 2122.8 427.5 2015.3 320 1882.8 320 C 1750.3 320 1642.8 427.5 1642.8 560 C 1642.8 692.5 1750.3 800 1882.8 800 C 2015.3 800 2122.8 692.5 2122.8 560 Z M 2012.8 560 C 2012.8 488.2 1954.6 430 1882.8 430 C 1811 430 1752.8 488.2 1752.8 560 C 1752.8 631.8 1811 690 1882.8 690 C 1954.6 690 2012.8 631.8 2012.8 560 Z"), 0xFF15171C},
        {QStringLiteral("M 2617.8 560 C 2617.8 427.5 2510.3 320 2377.8 320 C 2245.3 320 2137.8 427.5 2137.8 560 C 2137.8 692.5 2245.3 800 2377.8 800 C 2510.3 800 2617.8 692.5 2617.8 560 Z M 2507.8 560 C 2507.8 488.2 2449.6 430 2377.8 430 C 2306 430 2247.8 488.2 2247.8 560 C 2247.8 631.8 2306 690 2377.8 690 C 2449.6 690 2507.8 631.8 2507.8 560 Z"), 0xFF15171C},
        {QStringLiteral("M 2508 320 H 2618 V 800 H 2508 Z"), 0xFF15171C},
    };
    return pieces;
}

// The outlines of wordLight() in white. A change to a path there must be repeated here, or the
// mark changes shape with the appearance.
const QList<Piece> &wordDark()
{
    // While the texts stay equal to the light ones, switching the appearance finds the paths
    // already parsed.
    static const QList<Piece> pieces{
        {QStringLiteral("M 77.8 320 L 207.8 320 L 287.8 620 L 367.8 320 L 497.8 320 L 352.8 800 L 222.8 800 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 990.5 526.6 C 974.7 414.4 882.6 328.5 769.5 320.6 C 656.5 312.7 553.3 384.9 522.1 493.8 C 490.9 602.8 540.1 718.7 640.1 771.9 C 740.2 825.1 863.8 801.1 936.7 714.3 L 852.4 643.6 C 812.9 690.6 746 703.6 691.8 674.8 C 637.6 646 610.9 583.2 627.8 524.2 C 644.8 465.2 700.6 426 761.9 430.3 C 823.1 434.6 873 481.1 881.5 541.9 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 617.8 510 H 992.8 V 600 H 617.8 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 1007.8 320 H 1117.8 V 800 H 1007.8 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 1372.8 502.5 C 1372.8 401.7 1291.1 320 1190.3 320 C 1089.5 320 1007.8 401.7 1007.8 502.5 L 1117.8 502.5 C 1117.8 462.5 1150.3 430 1190.3 430 C 1230.3 430 1262.8 462.5 1262.8 502.5 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 1262.8 502.5 H 1372.8 V 800 H 1262.8 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 1627.8 502.5 C 1627.8 401.7 1546.1 320 1445.3 320 C 1344.5 320 1262.8 401.7 1262.8 502.5 L 1372.8 502.5 C 1372.8 462.5 1405.3 430 1445.3 430 C 1485.3 430 1517.8 462.5 1517.8 502.5 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 1517.8 502.5 H 1627.8 V 800 H 1517.8 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 1642.8 60 H 1752.8 V 800 H 1642.8 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 2122.8 560 C 2122.8 427.5 2015.3 320 1882.8 320 C 1750.3 320 1642.8 427.5 1642.8 560 C 1642.8 692.5 1750.3 800 1882.8 800 C 2015.3 800 2122.8 692.5 2122.8 560 Z M 2012.8 560 C 2012.8 488.2 1954.6 430 1882.8 430 C 1811 430 1752.8 488.2 1752.8 560 C 1752.8 631.8 1811 690 1882.8 690 C 1954.6 690 2012.8 631.8 2012.8 560 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 2617.8 560 C 2617.8 427.5 2510.3 320 2377.8 320 C 2245.3 320 2137.8 427.5 2137.8 560 C 2137.8 692.5 2245.3 800 2377.8 800 C 2510.3 800 2617.8 692.5 2617.8 560 Z M 2507.8 560 C 2507.8 488.2 2449.6 430 2377.8 430 C 2306 430 2247.8 488.2 2247.8 560 C 2247.8 631.8 2306 690 2377.8 690 C 2449.6 690 2507.8 631.8 2507.8 560 Z"), 0xFFFFFFFF},
        {QStringLiteral("M 2508 320 H 2618 V 800 H 2508 Z"), 0xFFFFFFFF},
    };
    return pieces;
}

// The application name beneath the wordmark, in grey, between y = 1006.6 and 1448.7. Its strokes
// are 46 units thick (162.8 - 116.8), against 110 in the wordmark (1117.8 - 1007.8).
const QList<Piece> &nameLight()
{
    // Slanted strokes are four-cornered polygons and upright ones rectangles. The piece with two
    // subpaths relies on the odd-even fill for its opening, as the round letters of the wordmark
    // do.
    static const QList<Piece> pieces{
        {QStringLiteral("M 116.8 1010 H 162.8 V 1335 H 116.8 Z"), 0xFF5B5F68},
        {QStringLiteral("M 159.7 1199.4 L 337.1 1041 L 306.5 1006.6 L 129.1 1165.1 Z"), 0xFF5B5F68},
        {QStringLiteral("M 142.4 1172.9 L 316 1337.9 L 347.6 1304.5 L 174 1139.6 Z"), 0xFF5B5F68},
        {QStringLiteral("M 350.9 1108.9 L 455.9 1334.7 L 497.7 1315.3 L 392.7 1089.5 Z"), 0xFF5B5F68},
        {QStringLiteral("M 560.5 1090.5 L 420.5 1431.3 L 463.1 1448.7 L 603.1 1107.9 Z"), 0xFF5B5F68},
        {QStringLiteral("M 604.5 1118.9 L 794.5 1336.3 L 829.1 1306.1 L 639.1 1088.7 Z"), 0xFF5B5F68},
        {QStringLiteral("M 794.5 1088.7 L 604.5 1306.1 L 639.1 1336.3 L 829.1 1118.9 Z"), 0xFF5B5F68},
        {QStringLiteral("M 851.8 1090 H 897.8 V 1335 H 851.8 Z"), 0xFF5B5F68},
        {QStringLiteral("M 897.8 1197.8 H 1041.8 V 1243.8 H 897.8 Z"), 0xFF5B5F68},
        {QStringLiteral("M 1041.8 1090 H 1087.8 V 1335 H 1041.8 Z"), 0xFF5B5F68},
        {QStringLiteral("M 1306.8 1090 H 1352.8 V 1335 H 1306.8 Z"), 0xFF5B5F68},
        {QStringLiteral("M 1306.8 1090 H 1210.3 C 1169.7 1090 1136.8 1122.9 1136.8 1163.5 C 1136.8 1204.1 1169.7 1237 1210.3 1237 H 1306.8 Z M 1306.8 1136 H 1210.3 C 1195.1 1136 1182.8 1148.3 1182.8 1163.5 C 1182.8 1178.7 1195.1 1191 1210.3 1191 H 1306.8 Z"), 0xFF5B5F68},
        {QStringLiteral("M 1201.6 1200.6 L 1125.1 1307.8 L 1162.5 1334.6 L 1239 1227.4 Z"), 0xFF5B5F68},
    };
    return pieces;
}

// The outlines of nameLight() in a lighter grey for dark backgrounds; keep the two lists in step.
const QList<Piece> &nameDark()
{
    static const QList<Piece> pieces{
        {QStringLiteral("M 116.8 1010 H 162.8 V 1335 H 116.8 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 159.7 1199.4 L 337.1 1041 L 306.5 1006.6 L 129.1 1165.1 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 142.4 1172.9 L 316 1337.9 L 347.6 1304.5 L 174 1139.6 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 350.9 1108.9 L 455.9 1334.7 L 497.7 1315.3 L 392.7 1089.5 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 560.5 1090.5 L 420.5 1431.3 L 463.1 1448.7 L 603.1 1107.9 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 604.5 1118.9 L 794.5 1336.3 L 829.1 1306.1 L 639.1 1088.7 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 794.5 1088.7 L 604.5 1306.1 L 639.1 1336.3 L 829.1 1118.9 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 851.8 1090 H 897.8 V 1335 H 851.8 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 897.8 1197.8 H 1041.8 V 1243.8 H 897.8 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 1041.8 1090 H 1087.8 V 1335 H 1041.8 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 1306.8 1090 H 1352.8 V 1335 H 1306.8 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 1306.8 1090 H 1210.3 C 1169.7 1090 1136.8 1122.9 1136.8 1163.5 C 1136.8 1204.1 1169.7 1237 1210.3 1237 H 1306.8 Z M 1306.8 1136 H 1210.3 C 1195.1 1136 1182.8 1148.3 1182.8 1163.5 C 1182.8 1178.7 1195.1 1191 1210.3 1191 H 1306.8 Z"), 0xFFC9CCD2},
        {QStringLiteral("M 1201.6 1200.6 L 1125.1 1307.8 L 1162.5 1334.6 L 1239 1227.4 Z"), 0xFFC9CCD2},
    };
    return pieces;
}

// Keeps the order of the list, which is the painting order: later shapes cover earlier ones.
QList<VembaShape> shapesOf(const QList<Piece> &pieces)
{
    QList<VembaShape> shapes;
    for (const Piece &piece : pieces)
        shapes.append(VembaShape::ofPath(piece.path, piece.color));
    return shapes;
}

} // namespace

// QRectF takes a size, not a far corner, hence the subtractions: 2540.2 wide and 765.9 high. The
// top edge comes from the dot (116.1 - 82 = 34.1), which rises above the tallest letter at y = 60,
// so the bounds leave room for it.
const QRectF vembaWordmarkBounds(77.8, 34.1, 2618.0 - 77.8, 800.0 - 34.1);
// Same left, top and width as the wordmark, with the bottom moved from 800 to 1465. That leaves
// 16.3 units below the lowest point of the name, 1448.7.
const QRectF vembaKitchenLockupBounds(77.8, 34.1, 2618.0 - 77.8, 1465 - 34.1);

VembaDrawing vembaDrawing(VembaApp app, VembaLayout layout, bool dark, bool wordmarkOnly)
{
    VembaDrawing drawing;
    // The dot sits above the last upright of the wordmark: it ends at y = 198.1 and the upright
    // starts at 320. It is set for each variant, since painting the shapes leaves it out and a
    // caller needs its place.
    drawing.dotCentre = QPointF(2527.6, 116.1);
    drawing.dotRadius = 82;
    drawing.shapes = shapesOf(dark ? wordDark() : wordLight());
    // Only the vertical kitchen art has a name to add; another application or the horizontal
    // layout gets the wordmark alone. The bounds must match the shapes, because painting maps them
    // onto the box: the taller lockup bounds would leave the lower part of the box empty here.
    if (wordmarkOnly || app != VembaApp::kitchen || layout != VembaLayout::vertical) {
        drawing.bounds = vembaWordmarkBounds;
        return drawing;
    }
    drawing.bounds = vembaKitchenLockupBounds;
    // Light and dark must be chosen the same way as for the wordmark above, so both parts suit one
    // background.
    drawing.shapes += shapesOf(dark ? nameDark() : nameLight());
    return drawing;
}
