#pragma once

#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QQuickItem;

// The program's window. Keys no control took move the focus and scroll as a keyboard (or a
// kitchen bump bar, which types keys) expects: the arrow keys move the focus to the nearest
// focusable control in their direction, Ctrl with an arrow scrolls by a line, Page Up and Page
// Down by a page. The focused control is always scrolled into view. A vertical mouse wheel over a
// list that scrolls only sideways moves it sideways.
class KelmarWindow : public QQuickWindow
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)

    explicit KelmarWindow(QWindow *parent = nullptr);

    // Moves the focus from the focused control to the nearest one in the direction; false when
    // there is none.
    Q_INVOKABLE bool moveFocus(Direction direction);
    // Scrolls the list around the focused control (or the first one that scrolls that way).
    Q_INVOKABLE bool scrollBy(Qt::Orientation orientation, double delta);
    // Scrolls every list around the item so that it shows.
    static void ensureVisible(QQuickItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QQuickItem *focusScopeRoot() const;
    // Page Up, Page Down and Ctrl with an arrow in an open sheet scroll it; true when it moved.
    bool sheetScrollKey(QKeyEvent *event);
    // An ordinary vertical wheel over a list that scrolls only sideways moves it sideways, unless
    // a list inside it scrolls up and down; true when it moved one.
    bool sidewaysWheel(QWheelEvent *event);
};
