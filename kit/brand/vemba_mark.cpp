/*
 * Keeps one prebuilt drawing of the mark and paints it stretched to the item's size. A change of
 * height, shade or wordmark goes through rebuild(), which refreshes the drawing, the implicit size
 * and the picture. The link state feeds only the dot's colour and blinking, so it just sends a
 * signal.
 */
#include "kit/brand/vemba_mark.h"

#include <QPainter>

VembaMarkItem::VembaMarkItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    rebuild();
}

void VembaMarkItem::setMarkHeight(double height)
{
    if (qFuzzyCompare(height, m_markHeight))
        return;
    m_markHeight = height;
    rebuild();
}

void VembaMarkItem::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    rebuild();
    emit artChanged();
}

void VembaMarkItem::setWordmarkOnly(bool only)
{
    if (only == m_wordmarkOnly)
        return;
    m_wordmarkOnly = only;
    rebuild();
    emit artChanged();
}

void VembaMarkItem::setLink(int link)
{
    if (link == m_link)
        return;
    m_link = link;
    emit artChanged();
}

QPointF VembaMarkItem::dotCentre() const
{
    // The drawing's bounds need not start at zero, so the dot is measured from their corner before
    // scaling.
    return (m_drawing.dotCentre - m_drawing.bounds.topLeft()) * artScale();
}

void VembaMarkItem::rebuild()
{
    m_drawing = vembaDrawing(VembaApp::kitchen, VembaLayout::vertical, m_dark, m_wordmarkOnly);
    setImplicitSize(m_drawing.bounds.width() * artScale(), m_drawing.bounds.height() * artScale());
    emit geometryChanged();
    update();
}

void VembaMarkItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    paintVembaDrawing(*painter, m_drawing, QRectF(0, 0, width(), height()));
}
