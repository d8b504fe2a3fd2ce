/*
 * Paints the network logo as a PNG and keeps the finished bytes per colour. png() reduces its
 * input to six upper-case hex digits, which serve as the cache key, and calls draw() only for a
 * colour not in the map. The map is shared by all callers and has no lock, so calls must stay on
 * one thread.
 */
#include "devserver/network_logo.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace devserver {

namespace {

QByteArray draw(const QColor &brand)
{
    const int s = NetworkLogo::size;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; clearing them also leaves the corners outside the
    // rounded square transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand);
        painter.drawRoundedRect(QRectF(0, 0, s, s), 0.22 * s, 0.22 * s);

        painter.setBrush(Qt::white);
        // The bowl: the lower half of an ellipse under a rim, on a small foot.
        painter.drawChord(QRectF(0.20 * s, 0.30 * s, 0.60 * s, 0.46 * s), 180 * 16, 180 * 16);
        painter.drawRoundedRect(QRectF(0.17 * s, 0.50 * s, 0.66 * s, 0.06 * s), 0.03 * s, 0.03 * s);
        painter.drawRoundedRect(QRectF(0.40 * s, 0.74 * s, 0.20 * s, 0.05 * s), 0.02 * s, 0.02 * s);

        // Three wisps of steam.
        QPen steam(Qt::white, 0.045 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(steam);
        // Without this the white brush would fill the curves instead of leaving thin lines.
        painter.setBrush(Qt::NoBrush);
        for (const double x : {0.36, 0.50, 0.64}) {
            QPainterPath wisp(QPointF(x * s, 0.44 * s));
            wisp.cubicTo(QPointF((x - 0.06) * s, 0.37 * s), QPointF((x + 0.06) * s, 0.30 * s), QPointF(x * s, 0.23 * s));
            wisp.cubicTo(QPointF((x - 0.04) * s, 0.19 * s), QPointF((x + 0.02) * s, 0.15 * s), QPointF(x * s, 0.13 * s));
            painter.drawPath(wisp);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray NetworkLogo::png(const QString &brandColor)
{
    static const QRegularExpression pattern(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const auto match = pattern.match(brandColor.trimmed());
    const QString hex = match.hasMatch() ? match.captured(1).toUpper() : QStringLiteral("15803D");
    static QHash<QString, QByteArray> made;
    auto found = made.find(hex);
    if (found == made.end()) {
        // The map grows to 33 colours; the next new one empties it first. Byte arrays returned
        // earlier stay valid, being shared copies.
        if (made.size() > 32)
            made.clear();
        found = made.insert(hex, draw(QColor(QLatin1Char('#') + hex)));
    }
    return *found;
}

} // namespace devserver
