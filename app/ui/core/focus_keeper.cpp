/*
 * Watches the focus item of the window and remembers the last control used on the page and the
 * last one inside a card. When the focus falls to nothing, `focusMoved` queues `restore`, which
 * tries those two in turn and otherwise emits `lost`. Items are held by QPointer, since a view may
 * destroy them, while card and control names are kept as text and outlive them. An event filter on
 * the page's window handles the mapped keys.
 */
#include "app/ui/core/focus_keeper.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTimer>

namespace {

// Matched by class name through the meta-object, so the overlay's C++ type is not needed here.
bool isOverlay(const QQuickItem *item)
{
    return item->inherits("QQuickOverlay");
}

// Shown and enabled: every ancestor visible and not fully transparent.
bool usable(const QQuickItem *item)
{
    if (!item || !item->isEnabled() || item->width() <= 0 || item->height() <= 0 || !item->window())
        return false;
    // An item's own opacity stays 1 under a parent faded to 0, so each ancestor has to be asked.
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return true;
}

// Depth first along the visual tree, starting with the item itself; where names repeat, the first
// one met wins.
QQuickItem *findIn(QQuickItem *item, const QString &key)
{
    if (item->objectName() == key)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, key))
            return found;
    return nullptr;
}

} // namespace

FocusKeeper::FocusKeeper(QObject *parent)
    : QObject(parent)
{
    // 25 ms for up to 20 tries in `tryWanted` makes the half second of `focusKey`.
    m_wantedTimer.setInterval(25);
    connect(&m_wantedTimer, &QTimer::timeout, this, &FocusKeeper::tryWanted);
}

FocusKeeper::~FocusKeeper()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void FocusKeeper::setPage(QQuickItem *page)
{
    if (page == m_page)
        return;
    // Otherwise a window change of the former page would still call `attach`.
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    if (m_page)
        connect(m_page, &QQuickItem::windowChanged, this, &FocusKeeper::attach);
    attach();
    emit pageChanged();
}

void FocusKeeper::setScreen(KdsScreen *screen)
{
    if (screen == m_screen)
        return;
    m_screen = screen;
    emit pageChanged();
}

void FocusKeeper::setCardPrefix(const QString &prefix)
{
    if (prefix == m_cardPrefix)
        return;
    m_cardPrefix = prefix;
    emit pageChanged();
}

void FocusKeeper::setKeyScreen(int screen)
{
    // A value other than Assembly's is taken as Station.
    const auto next = screen == int(KdsKeyMap::Screen::Assembly) ? KdsKeyMap::Screen::Assembly : KdsKeyMap::Screen::Station;
    if (next == m_keyScreen)
        return;
    m_keyScreen = next;
    emit pageChanged();
}

// Moves the key filter to the page's present window. It runs when the page is set and when its
// window changes, as a page may get its window only later.
void FocusKeeper::attach()
{
    QQuickWindow *window = m_page ? m_page->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void FocusKeeper::setFocusItem(QQuickItem *item)
{
    if (item == m_focusItem)
        return;
    m_focusItem = item;
    emit focusItemChanged();
    focusMoved();
}

bool FocusKeeper::inSheet(const QQuickItem *item) const
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (isOverlay(p))
            return true;
    return false;
}

bool FocusKeeper::sheetOpen() const
{
    if (!m_window)
        return false;
    // The overlay's presence alone does not mean an open sheet; a visible popup item in it does.
    for (QQuickItem *child : m_window->contentItem()->childItems())
        if (isOverlay(child))
            for (QQuickItem *popup : child->childItems())
                if (popup->isVisible() && popup->inherits("QQuickPopupItem"))
                    return true;
    return false;
}

QQuickItem *FocusKeeper::find(const QString &key) const
{
    return m_page && !key.isEmpty() ? findIn(m_page, key) : nullptr;
}

bool FocusKeeper::focusKey(const QString &key)
{
    QQuickItem *item = find(key);
    if (!usable(item)) {
        // A view being laid out makes its rows a moment later: tried again for a while.
        if (!key.isEmpty()) {
            // Only one key is waited for: a newer one replaces it and starts the count again.
            m_wanted = key;
            m_wantedTries = 0;
            m_wantedTimer.start();
        }
        return false;
    }
    // A pending earlier wish would otherwise pull the focus away again on a later tick.
    m_wantedTimer.stop();
    item->forceActiveFocus(Qt::OtherFocusReason);
    return item->hasActiveFocus();
}

void FocusKeeper::tryWanted()
{
    QQuickItem *item = find(m_wanted);
    if (usable(item)) {
        m_wantedTimer.stop();
        item->forceActiveFocus(Qt::OtherFocusReason);
    } else if (++m_wantedTries >= 20) {
        m_wantedTimer.stop();
    }
}

void FocusKeeper::back()
{
    if (!m_page || !m_page->isVisible() || sheetOpen())
        return;
    // Falls back to the names when the item is gone or unusable; before any card control was
    // focused, nothing happens.
    if (usable(m_cardItem))
        m_cardItem->forceActiveFocus(Qt::OtherFocusReason);
    else if (!m_card.isEmpty())
        emit lost(m_card, m_control);
}

bool FocusKeeper::holds(const QString &key) const
{
    // Asks the window itself rather than `m_focusItem`, which depends on the page's binding. The
    // page item itself does not count, only what is inside it.
    const QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    return item && !key.isEmpty() && item->objectName() == key && m_page && m_page->isAncestorOf(item);
}

void FocusKeeper::focusMoved()
{
    if (!m_window || !m_page || m_restoring)
        return;
    QQuickItem *item = m_focusItem;
    // Only tab stops are remembered, so a focused container is not mistaken for a control.
    if (item && item != m_page && m_page->isAncestorOf(item) && item->activeFocusOnTab()) {
        m_item = item;
        // Climbs from the control, which may itself be the card, to the nearest card. A control
        // outside the cards changes `m_item` alone, so the card memory survives for `back` and
        // `restore`.
        for (QQuickItem *p = item; p && p != m_page; p = p->parentItem())
            if (!m_cardPrefix.isEmpty() && p->objectName().startsWith(m_cardPrefix)) {
                m_cardItem = item;
                m_card = p->objectName();
                m_control = item->objectName();
                emit focusChanged();
                break;
            }
        return;
    }
    // Focus in a sheet or on a tab stop outside the page was placed there and is left alone.
    if (item && (inSheet(item) || item->activeFocusOnTab()))
        return;
    // The focus fell to nothing (a window, a loader, the page itself): put back once the change
    // that took it has settled.
    QTimer::singleShot(0, this, &FocusKeeper::restore);
}

void FocusKeeper::restore()
{
    if (!m_window || !m_page || !m_page->isVisible())
        return;
    QQuickItem *item = m_focusItem;
    // Checked again because the focus may have found a place since this call was queued.
    if (item && (item->activeFocusOnTab() || inSheet(item)))
        return;
    if (sheetOpen()) {
        // A sheet that is closing still shows while it slides away: once it is gone.
        if (++m_waits <= 40)
            QTimer::singleShot(25, this, &FocusKeeper::restore);
        return;
    }
    // The waits, at most 40 of 25 ms or about a second, count from zero again once no sheet is
    // open.
    m_waits = 0;
    // Focusing changes `m_focusItem`, which calls `focusMoved`; the flag keeps that from running
    // halfway through. It is called once by hand afterwards to record the result.
    m_restoring = true;
    QQuickItem *back = usable(m_item) ? m_item.get() : usable(m_cardItem) ? m_cardItem.get() : nullptr;
    if (back)
        back->forceActiveFocus(Qt::OtherFocusReason);
    m_restoring = false;
    if (back) {
        focusMoved();
        return;
    }
    if (!m_card.isEmpty())
        emit lost(m_card, m_control);
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != m_window || !m_screen || !m_page || !m_page->isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const KdsKeyMeaning meaning = m_screen->keyMap().meaning(m_keyScreen, key->key(), key->modifiers());
    // Returning false lets the key travel on to the focused control or the sheet.
    if (meaning.action == KdsKeyAction::None || sheetOpen())
        return false;
    // A text field keeps the keys typed into it.
    if (QQuickItem *focus = m_window->activeFocusItem(); focus && focus->inherits("QQuickTextInput"))
        return false;
    // A held key acts once, yet its repeats are still swallowed so that no control receives them.
    if (!key->isAutoRepeat()) {
        m_screen->keyMapUsed();
        emit keyAction(int(meaning.action), meaning.place);
    }
    return true;
}

