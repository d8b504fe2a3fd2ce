/*
 * Drives the assembly screen. redraw turns the controller's orders into card views, syncs them
 * into the list model and arms a timer for the moment the next order becomes late, which redraws
 * again. Taps and keys look the order up in the controller at that moment, check that the action
 * is allowed and send it through the screen's run. Focus and key handling work on m_shown, the
 * cards of the last redraw.
 */
#include "app/ui/assembly/assembly_model.h"

#include <algorithm>

#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/state/kds_controller.h"
#include "app/ui/assembly/assembly_menu.h"
#include "app/ui/core/kds_format.h"

#include <QJSEngine>

AssemblyModel::AssemblyModel(QObject *parent)
    : ScreenFollower(ScreenFollower::Language::Followed, parent)
    , m_cards(new AssemblyListModel(this))
{
    // Single shot, because each redraw works out the next moment and arms the timer anew.
    m_lateTimer.setSingleShot(true);
    connect(&m_lateTimer, &QTimer::timeout, this, &AssemblyModel::redraw);
}

AssemblyModel::~AssemblyModel() = default;

void AssemblyModel::redraw()
{
    if (!screen())
        return;
    ++m_redraws;
    const KdsController &c = screen()->controller();
    const Strings &s = screen()->strings();
    // One moment serves all cards and the next lateness, so the two cannot disagree within a
    // redraw.
    const QDateTime now = kdsNow();
    QList<AssemblyCardView> cards;
    cards.reserve(c.assembly().size());
    for (const AssemblyOrder &order : c.assembly())
        cards.append(assemblyCardOf(order, now, s));
    const int countBefore = m_cards->rowCount();
    m_cards->sync(cards);
    // Must follow sync, since the move empties cards, and precede focusHistory, since focusCards
    // reads m_shown.
    m_shown = std::move(cards);
    m_focusBefore = focusHistory(m_focusBefore, focusCards());

    const QString countsBefore = m_countsText;
    const QString messageBefore = m_message;
    const bool onlineBefore = m_online;
    const QString offlineBefore = m_offlineText;
    m_countsText = assemblyCountsText(c.assembly(), s);
    m_message = c.message().value_or(QString());
    m_online = c.online();
    m_offlineText = s.offlineAssembly(hhmm(c.updatedAt()));

    // One extra millisecond puts the redraw just past the moment: 90 s ahead gives 90001 ms. The
    // bounds keep a past moment at 1 ms and a far one within an int: 30 hours ahead waits 24, then
    // the redraw arms the timer for the rest.
    if (const auto next = nextAssemblyLateness(c.assembly(), now))
        m_lateTimer.start(int(std::clamp<qint64>(now.msecsTo(*next) + 1, 1, 24 * 3600 * 1000)));
    else
        m_lateTimer.stop();
    // The first redraw always reports, even if every value equals its initial one. Changes inside
    // a card are left to the list model.
    if (countBefore != m_cards->rowCount() || countsBefore != m_countsText || messageBefore != m_message
        || onlineBefore != m_online || offlineBefore != m_offlineText || m_redraws == 1)
        emit changed();
    emit redrawn();
}

// Null when there is no screen or the order has left the controller's list. Use the pointer at
// once and do not keep it, as the list can change.
const AssemblyOrder *AssemblyModel::order(const QString &orderId) const
{
    if (!screen())
        return nullptr;
    for (const AssemblyOrder &o : screen()->controller().assembly())
        if (o.orderId == orderId)
            return &o;
    return nullptr;
}

void AssemblyModel::tapLine(const QString &orderId, const QString &itemId)
{
    const AssemblyOrder *o = order(orderId);
    if (!o)
        return;
    for (const AssemblyItem &item : o->items) {
        if (item.id != itemId)
            continue;
        // Only ticking is held back while the item still waits for something; a tick already made
        // can always be taken off.
        if (!item.checked && !o->waitsFor(item).isEmpty())
            return;
        screen()->run(this, screen()->controller().check(orderId, itemId, !item.checked));
        return;
    }
}

void AssemblyModel::readyForPickup(const QString &orderId)
{
    const AssemblyOrder *o = order(orderId);
    // Checked here because keyAction calls this without looking at canMarkReady.
    if (!o || !o->canMarkReady)
        return;
    screen()->run(this, screen()->controller().readyForPickup(orderId));
}

AssemblyMenu *AssemblyModel::cardMenu(const QString &orderId)
{
    const AssemblyOrder *o = order(orderId);
    if (!o)
        return nullptr;
    // The menu copies the order, so it does not depend on the pointer found above.
    auto *menu = new AssemblyMenu(*o, *screen(), this);
    QJSEngine::setObjectOwnership(menu, QJSEngine::JavaScriptOwnership);
    return menu;
}

void AssemblyModel::follow()
{
    redraw();
}

// Controls go in the order unlocked lines, then the ready button if it is enabled. A card with
// neither gets its menu button, so no card is left without a place for the focus.
QList<FocusCard> AssemblyModel::focusCards() const
{
    QList<FocusCard> cards;
    cards.reserve(m_shown.size());
    for (const AssemblyCardView &view : m_shown) {
        FocusCard card{view.key, {}};
        for (const CheckLineView &line : view.lines)
            if (!line.locked)
                card.controls.append(line.key);
        if (view.canMarkReady)
            card.controls.append(view.readyKey);
        if (card.controls.isEmpty())
            card.controls.append(QStringLiteral("menu-") + view.orderId);
        cards.append(card);
    }
    return cards;
}

// Looks for the place to go when the focused control has vanished, using the history that redraw
// keeps in m_focusBefore.
QVariantMap AssemblyModel::focusAfter(const QString &card, const QString &control) const
{
    return focusSuccessor(m_focusBefore, focusCards(), card, control).toMap();
}

QVariantMap AssemblyModel::focusOf(int row) const
{
    return firstControlOf(focusCards(), row).toMap();
}

// Actions are carried out here, while focus, page and menu steps are returned as a map for QML to
// follow. An empty map means there is nothing left for QML to do.
QVariantMap AssemblyModel::keyAction(int action, int place, const QString &focusedCard, const QString &focusedControl,
                                     double contentX, double viewWidth, double cardWidth, double spacing)
{
    if (!screen())
        return {};
    const KdsKeyMeaning meaning{KdsKeyAction(action), place};
    const int rows = int(m_shown.size());
    // Stays -1 when the focused card is not among those shown.
    int focusedRow = -1;
    for (int row = 0; row < rows; ++row)
        if (m_shown.at(row).key == focusedCard)
            focusedRow = row;
    const ShownCards shown = shownCards(contentX, viewWidth, cardWidth, spacing, rows);
    const KeyStep step = keyStep(meaning, focusedRow, rows, shown.first, shown.count);
    const auto view = [this](const char *kind, int row) { return keyStepView(focusCards(), kind, row); };
    switch (step.kind) {
    case KeyStep::Focus:
        return view("focus", step.row);
    case KeyStep::Page:
        return view("page", step.row);
    case KeyStep::Act: {
        const AssemblyCardView &card = m_shown.at(step.row);
        if (meaning.action == KdsKeyAction::Menu) {
            QVariantMap map = view("menu", step.row);
            // QML needs the order id to ask cardMenu for the menu.
            map.insert(QStringLiteral("orderId"), card.orderId);
            return map;
        }
        if (meaning.action == KdsKeyAction::Ready) {
            readyForPickup(card.orderId);
            return {};
        }
        // A tick of the focused line; with the focus elsewhere on the card, its first line.
        for (const CheckLineView &line : card.lines)
            if (line.key == focusedControl) {
                // A locked line may match too; tapLine then refuses the tick.
                tapLine(card.orderId, line.itemId);
                return {};
            }
        return view("focus", step.row);
    }
    case KeyStep::Undo:
        screen()->run(this, screen()->controller().undoLastTap());
        return {};
    case KeyStep::Mode:
    case KeyStep::Nothing:
        break;
    }
    return {};
}
