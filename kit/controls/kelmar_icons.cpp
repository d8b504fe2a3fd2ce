/*
 * Draws small one-colour icons from code, at any pixel size, and serves them to Qt Quick by name.
 * Each icon is a function in a table, written in coordinates of a 24 by 24 grid with y growing
 * downwards. kelmarIcon() looks the function up, scales the painter from the grid to the wanted
 * size and runs it on a transparent image. The provider splits an image id into name and colour
 * and calls the same function.
 */
#include "kit/controls/kelmar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &, const QColor &)>;

// The width is in grid units and grows with the icon: 2.0 is 4 pixels wide at 48 pixels.
QPen stroke(const QColor &color, double width = 2.0)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void lines(QPainter &p, const QColor &c, std::initializer_list<QPointF> points, bool closed = false)
{
    // The points form one path, so corners get the pen's round join. strokePath() takes its own
    // pen and leaves the painter's pen and brush as they were.
    QPainterPath path;
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    if (closed)
        path.closeSubpath();
    p.strokePath(path, stroke(c));
}

void dot(QPainter &p, const QColor &c, QPointF centre, double radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, radius, radius);
    // The brush is put back so that later outlines are not filled. The pen stays at none, which
    // doesn't affect the helpers that stroke with a pen of their own.
    p.setBrush(Qt::NoBrush);
}

void circle(QPainter &p, const QColor &c, QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    p.strokePath(path, stroke(c));
}

// A slash from top left to bottom right, with a clear band beside it so it reads over the shape.
void slash(QPainter &p, const QColor &c)
{
    // Clear mode wipes what is already drawn, so an icon draws its shape first and calls this
    // last. It needs an image with alpha. The restore brings back normal drawing, without which
    // the slash itself would erase too.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen band(Qt::transparent, 5.0);
    band.setCapStyle(Qt::FlatCap);
    p.setPen(band);
    // The band runs about 0.7 units to the upper right of the slash. Being 5 wide against the
    // slash's 2, it leaves a gap of about 2.2 on that side and 0.8 on the other.
    p.drawLine(QPointF(3.5, 2.5), QPointF(22, 21));
    p.restore();
    lines(p, c, {{3, 3}, {21, 21}});
}

// The angle (degrees, counter-clockwise as QPainterPath counts them) of a point on a circle.
double angleOn(QPointF centre, QPointF point)
{
    // The y difference is turned round because y grows downwards. From centre (12, 12), the point
    // (12, 5) gives 90, and (12, 19) gives -90, returned as 270.
    const double degrees = qRadiansToDegrees(std::atan2(centre.y() - point.y(), point.x() - centre.x()));
    return degrees < 0 ? degrees + 360 : degrees;
}

// The upper of the two points where two circles meet.
QPointF upperMeeting(QPointF c1, double r1, QPointF c2, double r2)
{
    const QPointF d = c2 - c1;
    const double distance = std::hypot(d.x(), d.y());
    // Here a is the distance from the first centre to the line through both meeting points, and h
    // is half the distance between those points. The centres must differ, since their distance is
    // a divisor. The cloud's left and top circles give a = 2.09 and h = 3.64, and the upper point
    // is about (6.91, 10.24).
    const double a = (r1 * r1 - r2 * r2 + distance * distance) / (2 * distance);
    // Circles that don't meet, or rounding, can make the difference negative; zero then stands in
    // for it and the result lies on the line of centres.
    const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
    const QPointF mid = c1 + d * (a / distance);
    const QPointF offset(-d.y() * h / distance, d.x() * h / distance);
    const QPointF p = mid + offset;
    const QPointF q = mid - offset;
    return p.y() < q.y() ? p : q;
}

// The cloud's outline as one closed figure: the left, top and right bumps joined where they meet,
// and a flat base. Built from arcs rather than as a union of overlapping shapes, whose simplified
// outline leaves stray pieces inside that show as fill at large sizes.
QPainterPath cloud()
{
    // Centre y plus radius is 18.6 for both the left and the right bump (14.4 + 4.2 and 14.7 +
    // 3.9). The closing line runs between those two lowest points, so the base is level only while
    // the sums agree.
    const QPointF left(7.5, 14.4), top(12.5, 10.5), right(17.3, 14.7);
    const double rl = 4.2, rt = 5.6, rr = 3.9;
    const auto box = [](QPointF c, double r) { return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r); };
    const QPointF leftTop = upperMeeting(left, rl, top, rt);
    const QPointF topRight = upperMeeting(top, rt, right, rr);
    const double leftEnd = angleOn(left, leftTop);
    const double topStart = angleOn(top, leftTop);
    double topEnd = angleOn(top, topRight);
    // The outline runs clockwise, which means negative sweeps. The top bump starts at about 177
    // and ends at about 356; taking off 360 gives -4 and a sweep of -181 over the top, where +179
    // would pass underneath.
    if (topEnd > topStart)
        topEnd -= 360;
    const double rightStart = angleOn(right, topRight);

    QPainterPath shape;
    shape.moveTo(left.x(), left.y() + rl);
    shape.arcTo(box(left, rl), 270, leftEnd - 270);
    shape.arcTo(box(top, rt), topStart, topEnd - topStart);
    shape.arcTo(box(right, rr), rightStart, -90 - rightStart);
    shape.closeSubpath();
    return shape;
}

QPainterPath arc(QPointF centre, double radius, double start, double sweep)
{
    QPainterPath path;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The path is moved to the start of the arc first; arcTo() on its own would draw a line there
    // from the origin. A negative sweep runs clockwise.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    return path;
}

QPainterPath gear()
{
    QPainterPath path;
    const QPointF c(12, 12);
    const int teeth = 8;
    for (int i = 0; i < teeth; ++i) {
        const double a = i * 360.0 / teeth;
        const auto at = [&](double degrees, double r) {
            const double rad = qDegreesToRadians(degrees);
            return QPointF(c.x() + r * std::cos(rad), c.y() - r * std::sin(rad));
        };
        // A tooth rises from radius 7.0 at 15 degrees either side of its middle to 9.6 at 9
        // degrees. Teeth are 45 degrees apart, so the first ends at 15, the next begins at 30, and
        // a straight line spans the gap.
        const QPointF p1 = at(a - 15, 7.0), p2 = at(a - 9, 9.6), p3 = at(a + 9, 9.6), p4 = at(a + 15, 7.0);
        if (i == 0)
            path.moveTo(p1);
        else
            path.lineTo(p1);
        path.lineTo(p2);
        path.lineTo(p3);
        path.lineTo(p4);
    }
    path.closeSubpath();
    return path;
}

const QHash<QString, Draw> &icons()
{
    // The table is built once, on the first call, and shared afterwards. The keys are the names
    // callers ask for, so renaming one makes the old name draw nothing.
    static const QHash<QString, Draw> table{
        {QStringLiteral("more"), [](QPainter &p, const QColor &c) {
             dot(p, c, {12, 5}, 2.1);
             dot(p, c, {12, 12}, 2.1);
             dot(p, c, {12, 19}, 2.1);
         }},
        {QStringLiteral("check"), [](QPainter &p, const QColor &c) { lines(p, c, {{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}); }},
        {QStringLiteral("close"), [](QPainter &p, const QColor &c) {
             lines(p, c, {{6, 6}, {18, 18}});
             lines(p, c, {{18, 6}, {6, 18}});
         }},
        {QStringLiteral("pause"), [](QPainter &p, const QColor &c) {
             // Without this the painter's default black pen would outline the bars. They span 6 to
             // 10 and 14 to 18, which is even about the middle at 12.
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(6, 5, 4, 14), 1, 1);
             p.drawRoundedRect(QRectF(14, 5, 4, 14), 1, 1);
         }},
        {QStringLiteral("play"), [](QPainter &p, const QColor &c) {
             QPainterPath path;
             path.moveTo(8, 5);
             path.lineTo(19, 12);
             path.lineTo(8, 19);
             path.closeSubpath();
             p.fillPath(path, c);
             // The thin stroke over the fill rounds the corners and widens the triangle by 0.75 on
             // each side.
             p.strokePath(path, stroke(c, 1.5));
         }},
        {QStringLiteral("checkCircle"), [](QPainter &p, const QColor &c) {
             circle(p, c, {12, 12}, 9);
             lines(p, c, {{7.8, 12.3}, {10.6, 15.1}, {16.3, 9.2}});
         }},
        {QStringLiteral("warning"), [](QPainter &p, const QColor &c) {
             lines(p, c, {{12, 3.5}, {21.5, 20}, {2.5, 20}}, true);
             lines(p, c, {{12, 9.5}, {12, 14}});
             dot(p, c, {12, 17}, 1.3);
         }},
        {QStringLiteral("cloudOff"), [](QPainter &p, const QColor &c) {
             p.strokePath(cloud(), stroke(c));
             slash(p, c);
         }},
        {QStringLiteral("networkOff"), [](QPainter &p, const QColor &c) {
             for (double r : {4.5, 9.0, 13.5})
                 p.strokePath(arc({12, 19.5}, r, 45, 90), stroke(c));
             dot(p, c, {12, 19.5}, 1.5);
             slash(p, c);
         }},
        {QStringLiteral("chevronDown"), [](QPainter &p, const QColor &c) { lines(p, c, {{6, 9}, {12, 15}, {18, 9}}); }},
        {QStringLiteral("undo"), [](QPainter &p, const QColor &c) {
             lines(p, c, {{9, 14}, {4, 9}, {9, 4}});
             QPainterPath path;
             path.moveTo(4, 9);
             path.lineTo(14.5, 9);
             // The box has its top centre at (14.5, 9), where the line before it ends, so the arc
             // joins without a step. It turns clockwise down the right side to (14.5, 20).
             path.arcTo(QRectF(9, 9, 11, 11), 90, -180);
             path.lineTo(8, 20);
             p.strokePath(path, stroke(c));
         }},
        {QStringLiteral("refresh"), [](QPainter &p, const QColor &c) {
             // The arc runs from 50 degrees round to 340 and leaves a gap of 70 at the right. The
             // arrowhead's corner sits close to the 50 degree end, so moving one means moving the
             // other.
             p.strokePath(arc({12, 12}, 7.5, 50, 290), stroke(c));
             lines(p, c, {{17.6, 2.9}, {16.9, 6.4}, {13.4, 5.6}});
         }},
        {QStringLiteral("replay"), [](QPainter &p, const QColor &c) {
             // Starting at 130 (180 - 50) with a negative sweep mirrors the refresh arc, so the
             // gap and the arrowhead are on the left.
             p.strokePath(arc({12, 12}, 8, 130, -290), stroke(c));
             lines(p, c, {{6.2, 2.9}, {6.9, 6.4}, {10.4, 5.6}});
             QPainterPath tri;
             tri.moveTo(10.2, 9);
             tri.lineTo(15, 12);
             tri.lineTo(10.2, 15);
             tri.closeSubpath();
             p.fillPath(tri, c);
         }},
        {QStringLiteral("settings"), [](QPainter &p, const QColor &c) {
             p.strokePath(gear(), stroke(c, 1.8));
             circle(p, c, {12, 12}, 3);
         }},
        {QStringLiteral("phone"), [](QPainter &p, const QColor &c) {
             QPainterPath body;
             body.addRoundedRect(QRectF(7, 2.5, 10, 19), 2.2, 2.2);
             p.strokePath(body, stroke(c));
             lines(p, c, {{11, 18}, {13, 18}});
         }},
        {QStringLiteral("logout"), [](QPainter &p, const QColor &c) {
             lines(p, c, {{10, 4}, {5, 4}, {5, 20}, {10, 20}});
             lines(p, c, {{10, 12}, {20, 12}});
             lines(p, c, {{16, 8}, {20, 12}, {16, 16}});
         }},
        {QStringLiteral("block"), [](QPainter &p, const QColor &c) {
             circle(p, c, {12, 12}, 8.5);
             // The ends lie 8.49 units from the centre, so the bar just reaches the middle of the
             // ring's stroke at 8.5.
             lines(p, c, {{6, 6}, {18, 18}});
         }},
        {QStringLiteral("translate"), [](QPainter &p, const QColor &c) {
             lines(p, c, {{3, 5.5}, {12, 5.5}});
             lines(p, c, {{7.5, 3}, {7.5, 5.5}});
             QPainterPath hook;
             hook.moveTo(10.5, 5.5);
             hook.cubicTo(9.5, 10, 7, 13, 3.5, 15);
             // A second moveTo() begins a separate curve in the same path, with no line between
             // the two.
             hook.moveTo(5.5, 8.5);
             hook.cubicTo(7, 11.5, 9, 13, 11.5, 14);
             p.strokePath(hook, stroke(c));
             lines(p, c, {{12.5, 21}, {16.5, 10}, {20.5, 21}});
             lines(p, c, {{13.8, 17.5}, {19.2, 17.5}});
         }},
        {QStringLiteral("contrast"), [](QPainter &p, const QColor &c) {
             circle(p, c, {12, 12}, 9);
             QPainterPath half;
             half.moveTo(12, 3);
             // From the top the arc goes counter-clockwise through the left side to the bottom, so
             // the left half is the filled one.
             half.arcTo(QRectF(3, 3, 18, 18), 90, 180);
             half.closeSubpath();
             p.fillPath(half, c);
         }},
        {QStringLiteral("speaker"), [](QPainter &p, const QColor &c) {
             lines(p, c, {{4, 9}, {8, 9}, {13, 5}, {13, 19}, {8, 15}, {4, 15}}, true);
             p.strokePath(arc({13, 12}, 4, -45, 90), stroke(c));
             p.strokePath(arc({13, 12}, 7.5, -45, 90), stroke(c));
         }},
        {QStringLiteral("info"), [](QPainter &p, const QColor &c) {
             circle(p, c, {12, 12}, 9);
             lines(p, c, {{12, 11}, {12, 16.5}});
             dot(p, c, {12, 7.6}, 1.3);
         }},
        {QStringLiteral("linkOff"), [](QPainter &p, const QColor &c) {
             QPainterPath left;
             left.moveTo(9.5, 9);
             left.lineTo(6, 9);
             left.arcTo(QRectF(3, 9, 6, 6), 90, 180);
             left.lineTo(9.5, 15);
             QPainterPath right;
             right.moveTo(14.5, 9);
             right.lineTo(18, 9);
             // This mirrors the left half, so the sweep is negative; a positive one would bend the
             // link inwards.
             right.arcTo(QRectF(15, 9, 6, 6), 90, -180);
             right.lineTo(14.5, 15);
             p.strokePath(left, stroke(c));
             p.strokePath(right, stroke(c));
             lines(p, c, {{10.5, 3.5}, {11.3, 6}});
             lines(p, c, {{13.5, 20.5}, {12.7, 18}});
         }},
        {QStringLiteral("swap"), [](QPainter &p, const QColor &c) {
             lines(p, c, {{4, 8}, {20, 8}});
             lines(p, c, {{16, 4}, {20, 8}, {16, 12}});
             // The lower arrow is the upper one turned half round the centre: each point (x, y)
             // becomes (24 - x, 24 - y).
             lines(p, c, {{20, 16}, {4, 16}});
             lines(p, c, {{8, 12}, {4, 16}, {8, 20}});
         }},
        {QStringLiteral("flask"), [](QPainter &p, const QColor &c) {
             QPainterPath flask;
             flask.moveTo(9.5, 3.5);
             flask.lineTo(9.5, 9.5);
             flask.lineTo(4.5, 18.5);
             flask.quadTo(4, 20.5, 6, 20.5);
             flask.lineTo(18, 20.5);
             flask.quadTo(20, 20.5, 19.5, 18.5);
             flask.lineTo(14.5, 9.5);
             flask.lineTo(14.5, 3.5);
             p.strokePath(flask, stroke(c));
             lines(p, c, {{8, 3.5}, {16, 3.5}});
             lines(p, c, {{7, 15}, {17, 15}});
         }},
        {QStringLiteral("personMinus"), [](QPainter &p, const QColor &c) {
             circle(p, c, {9, 8}, 3.6);
             QPainterPath body;
             body.moveTo(2.5, 20);
             // Both curves have their control points level with (9, 13.5) where they meet, so the
             // shoulders pass through it without a kink.
             body.cubicTo(2.5, 15, 5.5, 13.5, 9, 13.5);
             body.cubicTo(12.5, 13.5, 15.5, 15, 15.5, 20);
             p.strokePath(body, stroke(c));
             lines(p, c, {{16.5, 10}, {22, 10}});
         }},
    };
    return table;
}

} // namespace

QImage kelmarIcon(const QString &name, const QColor &color, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const auto draw = icons().constFind(name);
    // An unknown name gives a fully transparent image of the requested size, not a null one.
    if (draw == icons().cend())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / 24.0, pixels / 24.0);
    (*draw)(painter, color);
    return image;
}

QStringList kelmarIconNames()
{
    QStringList names = icons().keys();
    // A hash has no fixed key order; sorting gives the same list on each call.
    names.sort();
    return names;
}

KelmarIconProvider::KelmarIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage KelmarIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString name = id.section(u'/', 0, 0);
    // The id leaves out the '#', which would begin a fragment in a URL. The id "check/ff0000"
    // gives the name "check" and the colour "#ff0000"; without a second part the colour is invalid
    // and black is used.
    const QColor color(u'#' + id.section(u'/', 1, 1));
    // Icons are square, so the width alone sets the size, and a request without a positive width
    // gets the grid's own 24 pixels.
    const int pixels = requestedSize.isValid() && requestedSize.width() > 0 ? requestedSize.width() : 24;
    const QImage image = kelmarIcon(name, color.isValid() ? color : QColor(Qt::black), pixels);
    if (size)
        *size = image.size();
    return image;
}
