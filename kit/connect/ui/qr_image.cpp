/*
 * Draws a text's QR code as a pixel image and shows that image centred in a Qt Quick item. The
 * item encodes the text to learn its module count and pick a scale, then passes text and scale to
 * the image function, which encodes again.
 */
#include "kit/connect/ui/qr_image.h"

#include "kit/connect/qr_code.h"

#include <QPainter>

QImage kelmarQrImage(const QString &text, int scale)
{
    const std::optional<KelmarQrCode> code = KelmarQrCode::encode(text);
    if (!code || scale < 1)
        return {};
    const int modules = code->size() + 2 * KelmarQrCode::quietZone;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->size(); ++y) {
        for (int x = 0; x < code->size(); ++x) {
            if (code->dark(x, y)) {
                painter.fillRect((x + KelmarQrCode::quietZone) * scale, (y + KelmarQrCode::quietZone) * scale, scale,
                                 scale, Qt::black);
            }
        }
    }
    return image;
}

KelmarQrItem::KelmarQrItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void KelmarQrItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    update();
}

void KelmarQrItem::paint(QPainter *painter)
{
    const std::optional<KelmarQrCode> code = KelmarQrCode::encode(m_text);
    if (!code)
        return;
    const int modules = code->size() + 2 * KelmarQrCode::quietZone;
    const int side = int(std::min(width(), height()));
    // A 200 pixel side and 33 modules give 200 / 33 = 6, so the image is 198 pixels wide and its
    // offset 1. A side shorter than the module count still gets 1, because kelmarQrImage returns a
    // null image for a scale below that.
    const int scale = std::max(1, side / modules);
    const QImage image = kelmarQrImage(m_text, scale);
    const int offsetX = int((width() - image.width()) / 2);
    const int offsetY = int((height() - image.height()) / 2);
    painter->drawImage(offsetX, offsetY, image);
}
