#pragma once

#include "kit/brand/vemba_art.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The brand mark's drawing at a requested height: the lockup (or the wordmark alone when a caption
// stands beneath it as text), with the dot's place and the caption's measures for the view that
// blinks the dot and sets the caption.
class VembaMarkItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double markHeight READ markHeight WRITE setMarkHeight NOTIFY geometryChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY artChanged)
    Q_PROPERTY(bool wordmarkOnly READ wordmarkOnly WRITE setWordmarkOnly NOTIFY artChanged)
    Q_PROPERTY(double artScale READ artScale NOTIFY geometryChanged)
    Q_PROPERTY(QPointF dotCentre READ dotCentre NOTIFY geometryChanged)
    Q_PROPERTY(double dotRadius READ dotRadius NOTIFY geometryChanged)
    Q_PROPERTY(double captionIndent READ captionIndent NOTIFY geometryChanged)
    Q_PROPERTY(double captionHeight READ captionHeight NOTIFY geometryChanged)
    Q_PROPERTY(double captionBaseline READ captionBaseline NOTIFY geometryChanged)
    Q_PROPERTY(double captionSize READ captionSize NOTIFY geometryChanged)
    Q_PROPERTY(QColor captionColor READ captionColor NOTIFY artChanged)
    // KelmarLink: 0 online, 1 syncing, 2 offline.
    Q_PROPERTY(int link READ link WRITE setLink NOTIFY artChanged)
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY artChanged)
    Q_PROPERTY(bool blinks READ blinks NOTIFY artChanged)

public:
    explicit VembaMarkItem(QQuickItem *parent = nullptr);

    double markHeight() const { return m_markHeight; }
    void setMarkHeight(double height);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool wordmarkOnly() const { return m_wordmarkOnly; }
    void setWordmarkOnly(bool only);

    double artScale() const { return m_markHeight / 765.9; }
    QPointF dotCentre() const;
    double dotRadius() const { return m_drawing.dotRadius * artScale(); }
    double captionIndent() const { return 39 * artScale(); }
    double captionHeight() const { return 587 * artScale(); }
    double captionBaseline() const { return 535 * artScale(); }
    double captionSize() const { return 447 * artScale(); }
    QColor captionColor() const { return m_dark ? QColor(0xC9, 0xCC, 0xD2) : QColor(0x5B, 0x5F, 0x68); }

    int link() const { return m_link; }
    void setLink(int link);
    QColor dotColor() const { return vembaDotColor(m_link == 2, m_dark); }
    // The dot blinks while syncing (unless motion is reduced, which the view knows).
    bool blinks() const { return m_link == 1; }

    void paint(QPainter *painter) override;

signals:
    void geometryChanged();
    void artChanged();

private:
    void rebuild();

    double m_markHeight = 48;
    bool m_dark = false;
    bool m_wordmarkOnly = false;
    int m_link = 0;
    VembaDrawing m_drawing;
};
