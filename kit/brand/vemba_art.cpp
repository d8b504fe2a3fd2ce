/*
 * Turns path texts into QPainterPath objects and paints whole drawings scaled to a box. Painting
 * fetches each path through a static cache, so a text is parsed on first use only; the cache has
 * no lock and expects one thread.
 */
#include "kit/brand/vemba_art.h"

#include "kit/net/format_error.h"

#include <QHash>
#include <QPainter>
#include <QRegularExpression>

VembaShape VembaShape::ofPath(QString path, quint32 color, double opacity)
{
    VembaShape shape;
    shape.kind = Kind::path;
    shape.path = std::move(path);
    shape.color = color;
    shape.opacity = opacity;
    return shape;
}

QPainterPath parseVembaPath(const QString &text)
{
    // A token is a single letter or a number, and anything between tokens is skipped: "12.5-3"
    // gives 12.5 and -3.
    static const QRegularExpression token(QStringLiteral("[A-Za-z]|-?\\d*\\.?\\d+"));
    QList<double> numbers;
    QChar command;
    QPainterPath path;
    QPointF current;

    // Draws as many whole segments as the collected numbers allow; it runs after each number, so a
    // segment appears as soon as its last number arrives.
    const auto consume = [&] {
        const auto take = [&](qsizetype n) {
            if (numbers.size() < n)
                return false;
            return true;
        };
        for (;;) {
            const char c = command.toLatin1();
            if (c == 'M' && take(2)) {
                current = QPointF(numbers[0], numbers[1]);
                path.moveTo(current);
                numbers.remove(0, 2);
                // Further pairs after M are lines: "M 0 0 10 0" moves to 0, 0 and draws a line to
                // 10, 0.
                command = u'L';
            } else if (c == 'L' && take(2)) {
                current = QPointF(numbers[0], numbers[1]);
                path.lineTo(current);
                numbers.remove(0, 2);
            } else if (c == 'H' && take(1)) {
                current.setX(numbers[0]);
                path.lineTo(current);
                numbers.remove(0, 1);
            } else if (c == 'V' && take(1)) {
                current.setY(numbers[0]);
                path.lineTo(current);
                numbers.remove(0, 1);
            } else if (c == 'Q' && take(4)) {
                current = QPointF(numbers[2], numbers[3]);
                path.quadTo(QPointF(numbers[0], numbers[1]), current);
                numbers.remove(0, 4);
            } else if (c == 'C' && take(6)) {
                current = QPointF(numbers[4], numbers[5]);
                path.cubicTo(QPointF(numbers[0], numbers[1]), QPointF(numbers[2], numbers[3]), current);
                numbers.remove(0, 6);
            } else {
                return;
            }
        }
    };

    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const QString t = it.next().captured();
        const QChar first = t.at(0);
        if (first.isLetter()) {
            // The comparison is case-sensitive, so lower-case (relative) commands throw as well.
            if (!QStringLiteral("MLHVQCZ").contains(first))
                throw FormatError(QStringLiteral("VembaLogo: the command «") + first + QStringLiteral("» is not drawn"));
            // Numbers too few for a segment are dropped when the next command starts.
            numbers.clear();
            command = first;
            if (first == u'Z') {
                path.closeSubpath();
                // H and V keep one coordinate of the current point, so it is read back from the
                // path after closing.
                current = path.currentPosition();
            }
            continue;
        }
        numbers.append(t.toDouble());
        consume();
    }
    return path;
}

const QPainterPath &vembaPath(const QString &text)
{
    static QHash<QString, QPainterPath> cache;
    auto found = cache.constFind(text);
    if (found == cache.cend())
        found = cache.insert(text, parseVembaPath(text));
    // The reference points into the hash, and a later insert may move its entries: use it before
    // asking for another text.
    return *found;
}

void paintVembaDrawing(QPainter &painter, const VembaDrawing &drawing, const QRectF &box)
{
    painter.save();
    painter.translate(box.topLeft());
    // QPainter applies the last transform first: a point loses the bounds' origin, is scaled, then
    // moved to the box. Width and height scale separately, so a box of other proportions stretches
    // the art, and the bounds must not be empty.
    painter.scale(box.width() / drawing.bounds.width(), box.height() / drawing.bounds.height());
    painter.translate(-drawing.bounds.topLeft());
    painter.setPen(Qt::NoPen);
    for (const VembaShape &shape : drawing.shapes) {
        // The colour's top byte is dropped; transparency comes from the shape's opacity alone.
        QColor color(QRgb(shape.color & 0xFFFFFF));
        color.setAlphaF(float(shape.opacity));
        painter.setBrush(color);
        switch (shape.kind) {
        case VembaShape::Kind::path:
            painter.drawPath(vembaPath(shape.path));
            break;
        case VembaShape::Kind::rect:
            painter.drawRect(shape.rect);
            break;
        case VembaShape::Kind::circle:
            painter.drawEllipse(shape.centre, shape.radius, shape.radius);
            break;
        }
    }
    painter.restore();
}

QColor vembaDotColor(bool offline, bool dark)
{
    if (offline)
        return dark ? QColor(0xF5, 0x9E, 0x0B) : QColor(0xD9, 0x77, 0x06);
    return dark ? QColor(0x22, 0xC5, 0x5E) : QColor(0x15, 0x80, 0x3D);
}
