#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Which application a brand mark names; this program always shows the kitchen.
enum class VembaApp { kitchen, business, staff };
// How the wordmark and the application name stand; this program always uses vertical.
enum class VembaLayout { vertical, horizontal };

// One shape of the art: a path text, a rectangle or a circle, in ARGB (only the low 24 bits are
// used) with its own opacity.
struct VembaShape
{
    enum class Kind { path, rect, circle };
    Kind kind = Kind::path;
    QString path;
    QRectF rect;
    QPointF centre;
    double radius = 0;
    quint32 color = 0xFF000000;
    double opacity = 1.0;

    static VembaShape ofPath(QString path, quint32 color, double opacity = 1.0);
};

// A drawing in art units: its bounding rectangle, its shapes and the connection dot.
struct VembaDrawing
{
    QRectF bounds;
    QList<VembaShape> shapes;
    QPointF dotCentre;
    double dotRadius = 0;
};

extern const QRectF vembaWordmarkBounds;
extern const QRectF vembaKitchenLockupBounds;

// The art for the application, layout and appearance; the wordmark alone when a caption is set as
// text beneath it.
VembaDrawing vembaDrawing(VembaApp app, VembaLayout layout, bool dark, bool wordmarkOnly);

// Reads a path text of absolute commands M, L, H, V, Q, C and Z; numbers after a command repeat it
// (after an M pair, as lines). Throws FormatError for any other command letter.
QPainterPath parseVembaPath(const QString &text);
// The parsed path of a text, kept for the life of the program.
const QPainterPath &vembaPath(const QString &text);

// Draws the shapes of the drawing into `box` (the dot is not drawn).
void paintVembaDrawing(QPainter &painter, const VembaDrawing &drawing, const QRectF &box);

// The dot's colours: amber while offline, green otherwise.
QColor vembaDotColor(bool offline, bool dark);
