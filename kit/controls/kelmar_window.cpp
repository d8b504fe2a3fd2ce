/*
 * Adds keyboard focus movement and scrolling to a Qt Quick window. Keys go to the focused item
 * first, and what it leaves becomes a focus move by arrow or a scroll; inside a sheet the
 * scrolling keys are taken before that. Moving the focus picks the nearest tab stop by geometry,
 * and the resulting focus change scrolls the item into view. A vertical wheel over a list that
 * only scrolls sideways moves that list. Flickables and overlays are recognised by class name and
 * driven through their properties, so the code needs no private Qt headers.
 */
#include "kit/controls/kelmar_window.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <functional>
#include <QQuickItem>

#include <limits>

namespace {

bool isOverlay(const QQuickItem *item)
{
    return item->inherits("QQuickOverlay");
}

bool isFlickable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

// Visible, enabled and effectively shown: every ancestor visible and not fully transparent.
bool reachable(const QQuickItem *item)
{
    // An item without area has no place on screen to move to, so it is refused along with disabled
    // ones.
    if (!item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return true;
}

// Appends tab stops parent first, in child order, so the first entry is the first in the item
// tree. An invisible item ends its whole branch.
void collect(QQuickItem *item, QList<QQuickItem *> &out, bool skipOverlay)
{
    if (!item->isVisible())
        return;
    if (skipOverlay && isOverlay(item))
        return;
    if (item->activeFocusOnTab() && reachable(item))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, out, skipOverlay);
}

// Scene coordinates make items under different parents comparable.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Gap between two ranges; 0 when they overlap.
double gap(double a0, double a1, double b0, double b1)
{
    // For example 0 to 10 against 15 to 20 gives 5, whichever range comes first.
    if (b1 < a0)
        return a0 - b1;
    if (b0 > a1)
        return b0 - a1;
    return 0;
}

} // namespace

KelmarWindow::KelmarWindow(QWindow *parent)
    : QQuickWindow(parent)
{
    // Runs on every focus change, whether by key, pointer or code, so moveFocus() need not scroll
    // by itself. The content item is the root and has nothing to be scrolled within.
    connect(this, &QQuickWindow::activeFocusItemChanged, this, [this] {
        if (QQuickItem *item = activeFocusItem(); item && item != contentItem())
            ensureVisible(item);
    });
}

// Climbs from the focused item to the direct child of the overlay, which is the root of the popup
// holding the focus. Gives null when the focus is on the page or nowhere.
QQuickItem *KelmarWindow::focusScopeRoot() const
{
    // Inside an open sheet only its own controls count.
    for (QQuickItem *p = activeFocusItem(); p; p = p->parentItem())
        if (p->parentItem() && isOverlay(p->parentItem()))
            return p;
    return nullptr;
}

// Gathers the tab stops in reach, scores those lying in the direction and focuses the lowest
// score. Returns false when there is nowhere to go, so the key stays unhandled.
bool KelmarWindow::moveFocus(Direction direction)
{
    QQuickItem *scope = focusScopeRoot();
    QList<QQuickItem *> candidates;
    if (scope) {
        collect(scope, candidates, false);
    } else {
        collect(contentItem(), candidates, true);
        // An open modal sheet keeps the focus to itself even when nothing in it has focus yet.
        for (QQuickItem *child : contentItem()->childItems())
            if (isOverlay(child) && !child->childItems().isEmpty()) {
                QList<QQuickItem *> popupItems;
                collect(child, popupItems, false);
                // A popup without any tab stop leaves the page's candidates in place.
                if (!popupItems.isEmpty())
                    candidates = popupItems;
            }
    }
    QQuickItem *from = activeFocusItem();
    // Focus on the root or on something that is no tab stop gives no useful starting point, so it
    // counts as no focus unless it is a candidate.
    if (from == contentItem() || (from && !from->activeFocusOnTab()))
        from = candidates.contains(from) ? from : nullptr;
    if (candidates.isEmpty())
        return false;
    if (!from) {
        // Without a start the direction has no meaning, and the first tab stop in tree order is
        // taken.
        QQuickItem *first = candidates.first();
        first->forceActiveFocus(Qt::OtherFocusReason);
        return true;
    }
    const QRectF a = sceneRect(from);
    QQuickItem *best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (QQuickItem *c : candidates) {
        if (c == from)
            continue;
        const QRectF b = sceneRect(c);
        double primary = 0;
        double secondary = 0;
        switch (direction) {
        case Right:
            // Centres decide the side, so items that overlap slightly still count as right or left
            // of each other; their negative distance is raised to 0.
            if (b.center().x() <= a.center().x())
                continue;
            primary = std::max(0.0, b.left() - a.right());
            secondary = gap(a.top(), a.bottom(), b.top(), b.bottom());
            break;
        case Left:
            if (b.center().x() >= a.center().x())
                continue;
            primary = std::max(0.0, a.left() - b.right());
            secondary = gap(a.top(), a.bottom(), b.top(), b.bottom());
            break;
        case Down:
            // The top must also be at least 1 pixel lower. A taller neighbour in the same row, 0
            // to 60 beside 0 to 40, has a lower centre but is not below.
            if (b.center().y() <= a.center().y() || b.top() < a.top() + 1)
                continue;
            primary = std::max(0.0, b.top() - a.bottom());
            secondary = gap(a.left(), a.right(), b.left(), b.right());
            break;
        case Up:
            // Mirrors the rule for Down with the bottom edges.
            if (b.center().y() >= a.center().y() || b.bottom() > a.bottom() - 1)
                continue;
            primary = std::max(0.0, a.top() - b.bottom());
            secondary = gap(a.left(), a.right(), b.left(), b.right());
            break;
        }
        const double offset = (direction == Left || direction == Right) ? std::abs(b.center().y() - a.center().y())
                                                                         : std::abs(b.center().x() - a.center().x());
        // Being out of line costs three times the distance ahead, and the centre offset mostly
        // settles near ties. Going right, an aligned item 20 away scores 20; one 5 away but 10
        // below the row, with centres 50 apart, scores 5 + 30 + 2.5 = 37.5 and loses.
        const double score = primary + 3 * secondary + 0.05 * offset;
        // The strict comparison lets the earlier candidate win an equal score.
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    if (!best)
        return false;
    best->forceActiveFocus(direction == Left || direction == Up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

// Scrolls every flickable around the item, from the innermost outwards, just far enough to show
// it.
void KelmarWindow::ensureVisible(QQuickItem *item)
{
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!isFlickable(p))
            continue;
        QQuickItem *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        // Measured anew at each level, so an outer flickable takes account of the scroll just made
        // in an inner one.
        const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const double w = p->width();
        const double h = p->height();
        const double x = p->property("contentX").toDouble();
        const double y = p->property("contentY").toDouble();
        const double originX = p->property("originX").toDouble();
        const double originY = p->property("originY").toDouble();
        // Content smaller than the view would put the end before the origin; the maximum keeps the
        // range valid for clamp.
        const double maxX = std::max(originX, originX + p->property("contentWidth").toDouble() - w);
        const double maxY = std::max(originY, originY + p->property("contentHeight").toDouble() - h);
        double nx = x;
        double ny = y;
        if (r.right() > x + w)
            nx = r.right() - w;
        if (r.left() < nx)
            nx = r.left();
        // The far edge is handled first and the near edge has the last word, so an item taller
        // than the view shows its top: with a view of 100 at 0 and an item from 50 to 250, ny
        // becomes 150, then 50.
        if (r.bottom() > y + h)
            ny = r.bottom() - h;
        if (r.top() < ny)
            ny = r.top();
        nx = std::clamp(nx, originX, maxX);
        ny = std::clamp(ny, originY, maxY);
        if (nx != x)
            p->setProperty("contentX", nx);
        if (ny != y)
            p->setProperty("contentY", ny);
    }
}

// Scrolls the nearest scrollable ancestor of the focus, else the first one found in the open sheet
// or the page. Returns false when nothing moved, also at the end of the range.
bool KelmarWindow::scrollBy(Qt::Orientation orientation, double delta)
{
    const bool horizontal = orientation == Qt::Horizontal;
    const auto scrolls = [&](QQuickItem *p) {
        if (!isFlickable(p) || !reachable(p))
            return false;
        const double extent = p->property(horizontal ? "contentWidth" : "contentHeight").toDouble();
        // Half a pixel of slack keeps rounding in the layout from making a fitting list count as
        // scrollable.
        return extent > (horizontal ? p->width() : p->height()) + 0.5;
    };
    QQuickItem *target = nullptr;
    for (QQuickItem *p = activeFocusItem(); p && !target; p = p->parentItem())
        if (scrolls(p))
            target = p;
    if (!target) {
        // An open sheet scrolls itself, whatever control of it has the focus; else the page.
        QList<QQuickItem *> stack;
        for (QQuickItem *child : contentItem()->childItems())
            if (isOverlay(child))
                for (QQuickItem *popup : child->childItems())
                    if (popup->inherits("QQuickPopupItem") && popup->isVisible())
                        stack = {popup};
        const bool inSheet = !stack.isEmpty();
        if (!inSheet)
            stack.append(contentItem());
        while (!stack.isEmpty() && !target) {
            // Taking from the front and adding children at the back searches level by level, so
            // the outermost scrollable item is found first.
            QQuickItem *item = stack.takeFirst();
            if (!inSheet && isOverlay(item))
                continue;
            if (scrolls(item))
                target = item;
            stack += item->childItems();
        }
    }
    if (!target)
        return false;
    const char *position = horizontal ? "contentX" : "contentY";
    const double origin = target->property(horizontal ? "originX" : "originY").toDouble();
    const double extent = target->property(horizontal ? "contentWidth" : "contentHeight").toDouble();
    const double viewport = horizontal ? target->width() : target->height();
    const double now = target->property(position).toDouble();
    // A step past the end is cut short: with extent 1000, view 600 and position 380, a step of 50
    // stops at 400, and the next one returns false.
    const double next = std::clamp(now + delta, origin, origin + std::max(0.0, extent - viewport));
    if (next == now)
        return false;
    target->setProperty(position, next);
    return true;
}

void KelmarWindow::keyPressEvent(QKeyEvent *event)
{
    // The base class delivers the key to the focused item, so controls that use arrows themselves
    // keep them.
    QQuickWindow::keyPressEvent(event);
    if (event->isAccepted())
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const double line = 50;
    const auto page = [this](Qt::Orientation o) { return 0.8 * (o == Qt::Horizontal ? width() : height()); };
    bool handled = false;
    switch (event->key()) {
    case Qt::Key_Left:
        handled = ctrl ? scrollBy(Qt::Horizontal, -line) : moveFocus(Left);
        break;
    case Qt::Key_Right:
        handled = ctrl ? scrollBy(Qt::Horizontal, line) : moveFocus(Right);
        break;
    case Qt::Key_Up:
        handled = ctrl ? scrollBy(Qt::Vertical, -line) : moveFocus(Up);
        break;
    case Qt::Key_Down:
        handled = ctrl ? scrollBy(Qt::Vertical, line) : moveFocus(Down);
        break;
    case Qt::Key_PageUp:
        // The sideways scroll is tried only if the vertical one moved nothing, so a page that
        // scrolls only sideways still reacts to the key.
        handled = scrollBy(Qt::Vertical, -page(Qt::Vertical)) || scrollBy(Qt::Horizontal, -page(Qt::Horizontal));
        break;
    case Qt::Key_PageDown:
        handled = scrollBy(Qt::Vertical, page(Qt::Vertical)) || scrollBy(Qt::Horizontal, page(Qt::Horizontal));
        break;
    default:
        break;
    }
    // An unhandled key stays ignored, so it can be processed further.
    event->setAccepted(handled);
}

bool KelmarWindow::sheetScrollKey(QKeyEvent *event)
{
    // A sheet (a popup) takes every key its controls leave, so its scrolling keys are seen here
    // first; a text field keeps its own.
    QQuickItem *focus = activeFocusItem();
    if (!focus || focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))
        return false;
    bool inSheet = false;
    for (const QQuickItem *p = focus; p && !inSheet; p = p->parentItem())
        inSheet = isOverlay(p);
    if (!inSheet)
        return false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const double line = 50;
    switch (event->key()) {
    case Qt::Key_PageUp:
        return scrollBy(Qt::Vertical, -0.8 * height());
    case Qt::Key_PageDown:
        return scrollBy(Qt::Vertical, 0.8 * height());
    case Qt::Key_Up:
        // A plain arrow returns false here and takes the normal route to the focused control.
        return ctrl && scrollBy(Qt::Vertical, -line);
    case Qt::Key_Down:
        return ctrl && scrollBy(Qt::Vertical, line);
    default:
        return false;
    }
}

bool KelmarWindow::event(QEvent *event)
{
    // Must come before the base class, which would hand the key to the sheet.
    if (event->type() == QEvent::KeyPress && sheetScrollKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Wheel)
        return sidewaysWheel(static_cast<QWheelEvent *>(event)) || QQuickWindow::event(event);
    return QQuickWindow::event(event);
}

// Turns a purely vertical wheel movement into sideways scrolling of the list under the pointer.
// False leaves the event to the normal delivery.
bool KelmarWindow::sidewaysWheel(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    const bool vertical = angle.x() == 0 && pixels.x() == 0 && (angle.y() != 0 || pixels.y() != 0);
    if (!vertical)
        return false;
    // An open sheet keeps the wheel to itself.
    for (QQuickItem *child : contentItem()->childItems())
        if (isOverlay(child))
            for (QQuickItem *popup : child->childItems())
                if (popup->inherits("QQuickPopupItem") && popup->isVisible())
                    return false;
    // The lists under the pointer, innermost first.
    QList<std::pair<int, QQuickItem *>> found;
    const QPointF at = event->position();
    std::function<void(QQuickItem *, int)> walk = [&](QQuickItem *item, int depth) {
        if (!item->isVisible() || isOverlay(item))
            return;
        // Only a clipping item can rule out its children, since those of other items may be drawn
        // outside its bounds.
        if (item->clip() && !item->contains(item->mapFromScene(at)))
            return;
        if (isFlickable(item) && reachable(item) && item->contains(item->mapFromScene(at)))
            found.append({depth, item});
        for (QQuickItem *child : item->childItems())
            walk(child, depth + 1);
    };
    walk(contentItem(), 0);
    // Deepest first; lists at equal depth keep their tree order.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QQuickItem *> path;
    for (const auto &entry : found)
        path.append(entry.second);
    for (QQuickItem *p : path) {
        const bool interactive = p->property("interactive").toBool();
        if (interactive && p->property("contentHeight").toDouble() > p->height() + 0.5)
            break; // a list that scrolls up and down takes the wheel itself
        const double extent = p->property("contentWidth").toDouble();
        if (!interactive || extent <= p->width() + 0.5)
            continue;
        // Pixel deltas are used as they are. Otherwise a wheel step of 120 units moves 100 pixels,
        // so turning down by -120 gives +100, towards the right end.
        const double delta = !pixels.isNull() ? -pixels.y() : -angle.y() / 120.0 * 100.0;
        const double origin = p->property("originX").toDouble();
        const double now = p->property("contentX").toDouble();
        // The width check above guarantees that the upper bound lies beyond the origin.
        const double next = std::clamp(now + delta, origin, origin + extent - p->width());
        if (next == now)
            break; // at its end: the wheel is left to others
        p->setProperty("contentX", next);
        event->accept();
        return true;
    }
    return false;
}
