#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QStringList>

// Draws one of the kit's icons (drawn on a 24-unit grid) into a square image of `pixels` with the
// colour; an unknown name gives a transparent image.
QImage kelmarIcon(const QString &name, const QColor &color, int pixels);
// The names kelmarIcon draws.
QStringList kelmarIconNames();

// Serves "image://kelmaricon/<name>/<rrggbb>" at the requested size; the engine caches the images,
// so equal icons share one texture.
class KelmarIconProvider : public QQuickImageProvider
{
public:
    KelmarIconProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
